/* Waiting and sound. One loop pass of _wait_1ms takes a millisecond at the
 * board's clock. */
#include <_Header16.H>

static void _wait_1ms(void)
{
    unsigned int n;
    for (n = 0; n < 250; n++)
        _EIDI();
}

void _DELAY(unsigned int ms)
{
    while (ms--)
        _wait_1ms();
}

void _PAUSE(unsigned int ms)
{
    /* Unlike DELAY, a pause lets events run while it waits. */
    while (ms--) {
        _EIDI();
        _wait_1ms();
    }
}

unsigned int _beep_frequency;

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
