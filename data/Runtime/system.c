/* System variables and functions of BrisBASIC: ABS, RANDOMIZE and RANDOM, ADCREAD. */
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

void _RANDOMIZE(unsigned int seed)
{
    random = seed ? seed : 1;
}

unsigned int _ADC_READ(unsigned char input)
{
    volatile unsigned char *adc = (volatile unsigned char *)0x18;
    adc[0] = (unsigned char)(0x80 | (input & 3));
    while (adc[0] & 0x80)
        ;
    return (unsigned int)((adc[1] << 8) | adc[2]);
}
