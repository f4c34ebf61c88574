/* The buzzer: BEEP, BEEP with a time, and FREQOUT. */
#include <_Header16.H>

/* The board's tone generator: the frequency it sounds, in Hz (0: off). */
volatile unsigned int _beep_frequency;

/* FREQOUT: the event OS defines _FREQOUT as _SOUND. */

void _SOUND(unsigned int frequency, unsigned int ms)
{
    _beep_frequency = frequency;
    _DELAY(ms);
    _beep_frequency = 0;
}

void _BEEP(unsigned int frequency)
{
    _beep_frequency = frequency;
}

void _BEEP_TIME(unsigned int ms)
{
    _SOUND(_beep_frequency, ms);
}
