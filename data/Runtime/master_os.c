/* Reset entry, the interrupt window between statements, and the waits. The
 * linker places Master_OS at word 0000H and the event OS at 03E0H, so the reset
 * entry reaches the event OS by its address; the final C file always calls
 * _PAUSE, so this module, and Master_OS with it, is part of every link. */
#include <_Header16.H>

unsigned char _event_flags;      /* 28H: one bit per event group of the running event */
unsigned char _event_offset;     /* 06H: index of the module's first jump entry */
unsigned char _interrupt_depth;

#pragma section Master_OS
void Master_OS(void)
{
    /* Data memory is left as it is: the persistent variables live there,
       written by the download or by the program before the reset. */
    _event_flags = 0;
    _event_offset = 0;
#asm
    JMP 03E0H
#endasm
}

void _EIDI(void)
{
    /* Let pending module events in, then close the window again. */
    _interrupt_depth++;
    _interrupt_depth--;
}

static void _wait_1ms(void)
{
    _wait_until(_ticks_now(), _TICKS_PER_MS);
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
