/* System variables and functions of BrisBASIC: ABS, RANDOMIZE and RANDOM, ADCREAD; the shifts by a computed count. */
#include <_Header16.H>

/* System variables; the board's timer interrupt counts timer and the clock. */
unsigned int timer, random;
unsigned char second, minute, hour, porta, portb, portc;
/* Named constants: the analog inputs, the serial pins and the baud rates. */
const unsigned char an0 = 0, an1 = 1, an2 = 2, an3 = 3;
const unsigned char tx = 0, rx = 1;
const unsigned int baud2400 = 0, baud4800 = 1, baud9600 = 2, baud19200 = 3;

/* Taken as a long, so that a Long keeps its value and an Integer -32768 has its 32768. */
long _ABS(long n)
{
    return n < 0 ? -n : n;
}

/* A shift by a count the program computes, the count read once: a count at or
 * past the width leaves no bit (a negative value shifted right, its sign). */
unsigned int _SHL16(unsigned int v, unsigned long n)
{
    return n < 16 ? v << n : 0;
}

unsigned int _SHR16(unsigned int v, unsigned long n)
{
    return n < 16 ? v >> n : 0;
}

int _SHRS16(int v, unsigned long n)
{
    return v >> (n < 16 ? n : 15);
}

unsigned long _SHL32(unsigned long v, unsigned long n)
{
    return n < 32 ? v << n : 0;
}

unsigned long _SHR32(unsigned long v, unsigned long n)
{
    return n < 32 ? v >> n : 0;
}

long _SHRS32(long v, unsigned long n)
{
    return v >> (n < 32 ? n : 31);
}

/* A signed value beside a DWord by their values (C would take the signed one
 * as unsigned): the comparison (-1, 0, 1), the quotient and the remainder of
 * C's division, which truncates towards zero. */
int _CMP_SU(long a, unsigned long b)
{
    if (a < 0)
        return -1;
    return (unsigned long)a < b ? -1 : (unsigned long)a > b;
}

long _DIV_SU(long a, unsigned long b)
{
    if (a >= 0)
        return (long)((unsigned long)a / b);
    return (long)(0UL - (0UL - (unsigned long)a) / b);
}

long _MOD_SU(long a, unsigned long b)
{
    if (a >= 0)
        return (long)((unsigned long)a % b);
    return (long)(0UL - (0UL - (unsigned long)a) % b);
}

long _DIV_US(unsigned long a, long b)
{
    if (b >= 0)
        return (long)(a / (unsigned long)b);
    return (long)(0UL - a / (0UL - (unsigned long)b));
}

long _MOD_US(unsigned long a, long b)
{
    return (long)(a % (b < 0 ? 0UL - (unsigned long)b : (unsigned long)b));
}

/* A signed value s and a DWord u summed or multiplied (op: 0 s + u, 1 s - u,
 * 2 u - s, 3 s * u). The whole value may lie below 0 or past 4294967295: it
 * is kept as 64 bits in two halves, hi the upper (two's complement) and lo
 * the lower, from 32-bit arithmetic only. */
static void _mx_value(unsigned char op, long s, unsigned long u, unsigned long *hi, unsigned long *lo)
{
    unsigned long su = (unsigned long)s, sh = s < 0 ? 0xFFFFFFFFUL : 0UL;
    unsigned long m, ml, mh, ul, uh, ll, lh, hl, mid, l, h;
    if (op == 0) {
        *lo = su + u;
        *hi = sh + (*lo < u);
    } else if (op == 1) {
        *lo = su - u;
        *hi = sh - (su < u);
    } else if (op == 2) {
        *lo = u - su;
        *hi = (0UL - sh) - (u < su);
    } else {
        /* |s| * u from 16-bit halves, then the sign */
        m = s < 0 ? 0UL - su : su;
        ml = m & 0xFFFFUL, mh = m >> 16, ul = u & 0xFFFFUL, uh = u >> 16;
        ll = ml * ul, lh = ml * uh, hl = mh * ul;
        mid = (ll >> 16) + (lh & 0xFFFFUL) + (hl & 0xFFFFUL);
        l = (ll & 0xFFFFUL) | (mid << 16);
        h = mh * uh + (lh >> 16) + (hl >> 16) + (mid >> 16);
        if (s < 0) {
            h = ~h + (l == 0);
            l = 0UL - l;
        }
        *lo = l;
        *hi = h;
    }
}

unsigned long _MX(unsigned char op, long s, unsigned long u)
{
    unsigned long hi, lo;
    _mx_value(op, s, u, &hi, &lo);
    return lo;
}

/* The value against x given as hi and lo: -1, 0 or 1. */
static int _mx_compare(unsigned char op, long s, unsigned long u, unsigned long xhi, unsigned long xlo)
{
    unsigned long hi, lo;
    _mx_value(op, s, u, &hi, &lo);
    if (hi != xhi)
        return (hi ^ 0x80000000UL) < (xhi ^ 0x80000000UL) ? -1 : 1;
    return lo < xlo ? -1 : lo > xlo;
}

int _MX_CMPS(unsigned char op, long s, unsigned long u, long x)
{
    return _mx_compare(op, s, u, x < 0 ? 0xFFFFFFFFUL : 0UL, (unsigned long)x);
}

int _MX_CMPU(unsigned char op, long s, unsigned long u, unsigned long x)
{
    return _mx_compare(op, s, u, 0UL, x);
}

float _MX_FLOAT(unsigned char op, long s, unsigned long u)
{
    unsigned long hi, lo;
    int negative;
    float f;
    _mx_value(op, s, u, &hi, &lo);
    negative = (hi & 0x80000000UL) != 0;
    if (negative) {
        hi = ~hi + (lo == 0);
        lo = 0UL - lo;
    }
    f = (float)hi * 4294967296.0f + (float)lo;
    return negative ? -f : f;
}

void _RANDOMIZE(unsigned int seed)
{
    random = seed ? seed : 1;
}

/* The board's analog converter: a write of the control with bit 7 set starts
 * a conversion of the input in its low seven bits, and bit 7 clears when the
 * result's two bytes are there. An input past them is sent as 127, which the
 * converter has not, never as another input. */
volatile unsigned char _adc_control;
volatile unsigned char _adc_high;
volatile unsigned char _adc_low;

unsigned int _ADC_READ(unsigned char input)
{
    _adc_control = (unsigned char)(0x80 | (input < 0x80 ? input : 0x7F));
    while (_adc_control & 0x80)
        ;
    return (unsigned int)((_adc_high << 8) | _adc_low);
}
