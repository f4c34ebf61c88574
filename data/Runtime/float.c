/* Floating-point arithmetic and comparisons (IEEE single precision). */
#include <_Header16.H>

float _ADD(float a, float b) { return a + b; }
float _SUB(float a, float b) { return a - b; }
float _MUL(float a, float b) { return a * b; }
float _DIV(float a, float b) { return b == 0 ? 0 : a / b; }
float _NEGATE(float a) { return -a; }

int _FEQ(float a, float b) { return a == b; }
int _FNE(float a, float b) { return a != b; }
int _FLT(float a, float b) { return a < b; }
int _FLE(float a, float b) { return a <= b; }
int _FGT(float a, float b) { return a > b; }
int _FGE(float a, float b) { return a >= b; }

/* True while a FOR loop goes on: the counter has not passed the end in the
 * direction of the step. */
int _FORLOOP(float counter, float end, float step)
{
    return step < 0 ? counter >= end : counter <= end;
}
