/* The board's timer: a free-running count of 2,000,000 ticks a second that
 * wraps at 65536, and the waits timed by it. */
#include <_Header16.H>

volatile unsigned int _timer_ticks;

unsigned int _ticks_now(void)
{
    return _timer_ticks;
}

/* Waits until `ticks` (at most 32767) have passed since `from`, a reading of
 * the timer, and returns that moment: a run of waits each counted from the
 * moment the one before returned keeps its pace whatever the code between
 * them takes. */
unsigned int _wait_until(unsigned int from, unsigned int ticks)
{
    unsigned int at = from + ticks;
    while ((int)(_timer_ticks - at) < 0)
        ;
    return at;
}
