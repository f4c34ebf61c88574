/* The target run-time names that generated C calls, declared for a host C
   compiler's syntax check of the compiler's output. */
#ifndef BRISBC_RUNTIME_STUB_H
#define BRISBC_RUNTIME_STUB_H

void _EIDI(void);

float _ADD(float a, float b);
float _SUB(float a, float b);
float _MUL(float a, float b);
float _DIV(float a, float b);
float _NEGATE(float a);
int _FEQ(float a, float b);
int _FNE(float a, float b);
int _FLT(float a, float b);
int _FLE(float a, float b);
int _FGT(float a, float b);
int _FGE(float a, float b);
int _FORLOOP(float v, float end, float step);

void _COPY_S(const unsigned char* from, unsigned char* to, int size);
void _CONCATE(unsigned char* to, const unsigned char* from, int size);
int _COMPARE(const unsigned char* a, const unsigned char* b);
void _COPY_A(const unsigned char* from, unsigned char* to, int size);

unsigned char _PEEKBYTE(int address);
unsigned short _PEEKWORD(int address);
unsigned long _PEEKDWORD(int address);
float _PEEKFLOAT(int address);
void _POKEBYTE(int address, unsigned char value);
void _POKEWORD(int address, unsigned short value);
void _POKEDWORD(int address, unsigned long value);
void _POKEFLOAT(int address, float value);

#endif
