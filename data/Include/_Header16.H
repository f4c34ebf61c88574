/* _Header16.H: the target's run-time routines and System variables, as the
   C that brisbc writes and the event OS call them. The core run-time library
   defines every name declared here. */
#ifndef _HEADER16_H
#define _HEADER16_H

/* Interrupts off and on around a statement. */
void _EIDI(void);

/* The board's timer (timer.c): 2,000,000 ticks a second, wrapping at 65536. */
#define _TICKS_PER_MS 2000
unsigned int _ticks_now(void);
unsigned int _wait_until(unsigned int from, unsigned int ticks);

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
/* Copies size bytes: arrays of any element type. */
void _COPY_A(const void* from, void* to, int size);

unsigned char _PEEKBYTE(int address);
unsigned short _PEEKWORD(int address);
unsigned long _PEEKDWORD(int address);
float _PEEKFLOAT(int address);
void _POKEBYTE(int address, unsigned char value);
void _POKEWORD(int address, unsigned short value);
void _POKEDWORD(int address, unsigned long value);
void _POKEFLOAT(int address, float value);

/* The System variables of the shipped System definition. */
extern unsigned int timer, random;
extern unsigned char second, minute, hour, porta, portb, portc;
/* Its named constants: analog inputs, serial pins and baud rates. */
extern const unsigned char an0, an1, an2, an3;
extern const unsigned char tx, rx;
extern const unsigned int baud2400, baud4800, baud9600, baud19200;

/* What the shipped System definition's templates call. */
void _DELAY(unsigned int ms);
void _PAUSE(unsigned int ms);
long _ABS(long n);
/* A shift by a computed count, read once; past the width no bit is left. */
unsigned int _SHL16(unsigned int v, unsigned long n);
unsigned int _SHR16(unsigned int v, unsigned long n);
int _SHRS16(int v, unsigned long n);
unsigned long _SHL32(unsigned long v, unsigned long n);
unsigned long _SHR32(unsigned long v, unsigned long n);
long _SHRS32(long v, unsigned long n);
/* A signed value beside a DWord: compared, divided and the remainder, by value. */
int _CMP_SU(long a, unsigned long b);
long _DIV_SU(long a, unsigned long b);
long _MOD_SU(long a, unsigned long b);
long _DIV_US(unsigned long a, long b);
long _MOD_US(unsigned long a, long b);
/* A signed value and a DWord summed (op 0, 1 signed - DWord, 2 DWord - signed)
   or multiplied (3): the 32 bits, and by the whole value its comparison with
   a signed or an unsigned number and its float. */
unsigned long _MX(unsigned char op, long s, unsigned long u);
int _MX_CMPS(unsigned char op, long s, unsigned long u, long x);
int _MX_CMPU(unsigned char op, long s, unsigned long u, unsigned long x);
float _MX_FLOAT(unsigned char op, long s, unsigned long u);
void _RANDOMIZE(unsigned int seed);
unsigned int _ADC_READ(unsigned char input);
unsigned int _PEEK(unsigned int address, unsigned char size);
void _POKE(unsigned int address, unsigned int value, unsigned char size);
void _BEEP(unsigned int frequency);
void _BEEP_TIME(unsigned int time);

void _I2C_START(unsigned char pin);
void _I2C_STOP(unsigned char pin);
void _I2C_SEND_ADDR(unsigned char address, unsigned char flag);
void _I2C_INTERN_SEND_ACK(void);
/* The option lists of EEWRITE and EEREAD: a value and its size in bytes, sent
   low byte first; a variable's address and its size, filled low byte first. */
void _I2C_WRITE_VALUE(unsigned long value, unsigned int size);
void _I2C_READ_VALUE(void* item, unsigned int size);
void _I2C_WRITE_FLOAT(float value);
void _I2C_SEND_ACK(void);
void _I2C_SEND_NO_ACK(void);
void _I2C_INTERN_SEND_NO_ACK(void);
void _I2C_WRITE_BYTE(unsigned char value);
void _I2C_WRITE_STRING(const unsigned char* s, unsigned int count);
void _I2C_WRITE_ARRAY(const void* a, unsigned int count);
void _I2C_WRITE_REPEAT(unsigned char value, unsigned int count);
void _I2C_READ_BYTE(void* item);
unsigned char _I2C_IN_VALUE(void);
void _I2C_READ_STRING(unsigned char* s, unsigned int count, unsigned int start, unsigned int step);
void _I2C_READ_ARRAY(void* a, unsigned int count, unsigned int start, unsigned int step);
void _I2C_SKIP(unsigned int count);

void _SER_OUT_BEGIN(unsigned char pin, unsigned int baud);
void _SER_OUT_END(unsigned char pin);
void _SER_OUT_BYTE(unsigned char value);
void _SER_OUT_STRING(const unsigned char* s, unsigned int count);
void _SER_OUT_ARRAY(const void* a, unsigned int count);
void _SER_OUT_REPEAT(unsigned char value, unsigned int count);
void _SER_IN_BEGIN(unsigned char pin, unsigned int baud);
void _SER_IN_END(unsigned char pin);
void _SER_IN_BYTE(void* item);
unsigned char _SER_IN_VALUE(void);
void _SER_IN_STRING(unsigned char* s, unsigned int count);
void _SER_IN_ARRAY(void* a, unsigned int count);
void _SER_IN_SKIP(unsigned int count);
/* The timeout of a serial read jumps to the label it names. */
int _SER_IN_TIMED_OUT(unsigned int ms);
#define _SER_IN_TIMEOUT(ms, label) \
  do {                             \
    if (_SER_IN_TIMED_OUT(ms)) goto label; \
  } while (0)

/* Debug and terminal statements. */
void _DEBUG_ID(unsigned char id);
void _DEBUG_OUT(const void* data, unsigned int size);
void _DEBUG_IN(void* data);

#endif
