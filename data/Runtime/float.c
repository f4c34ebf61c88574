/* Floating-point arithmetic and comparisons (IEEE single precision). */
#include <_Header16.H>

float _ADD(float a, float b) { return a + b; }
float _SUB(float a, float b) { return a - b; }
float _MUL(float a, float b) { return a * b; }
float _DIV(float a, float b) { return b == 0 ? 0 : a / b; }
float _NEGATE(float a) { return -a; }

unsigned char _FEQ(float a, float b) { return a == b; }
unsigned char _FNE(float a, float b) { return a != b; }
unsigned char _FLT(float a, float b) { return a < b; }
unsigned char _FLE(float a, float b) { return a <= b; }
unsigned char _FGT(float a, float b) { return a > b; }
unsigned char _FGE(float a, float b) { return a >= b; }

/* True while a FOR loop goes on: the counter has not passed the end in the
 * direction of the step. */
unsigned char _FORLOOP(float counter, float end, float step)
{
    return step < 0 ? counter >= end : counter <= end;
}
