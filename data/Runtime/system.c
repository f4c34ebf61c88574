/* System functions of BrisBASIC: ABS, RANDOMIZE and RANDOM, ADCREAD. */
#include <_Header16.H>

volatile unsigned int timer;
volatile unsigned char second;
volatile unsigned char minute;
volatile unsigned char hour;
volatile unsigned char porta;
volatile unsigned char portb;
volatile unsigned char portc;
unsigned int random;

int _ABS(int n)
{
    return n < 0 ? -n : n;
}

void _RANDOMIZE(unsigned int seed)
{
    random = seed ? seed : 1;
}

unsigned int _ADC_READ(unsigned char channel)
{
    volatile unsigned char *adc = (volatile unsigned char *)0x18;
    adc[0] = (unsigned char)(0x80 | (channel & 3));
    while (adc[0] & 0x80)
        ;
    return (unsigned int)((adc[1] << 8) | adc[2]);
}
