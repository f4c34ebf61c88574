/* Reset entry and the interrupt window between statements. The linker places
 * Master_OS at word 0000H and the event OS at 03E0H. */
#include <_Header16.H>

unsigned char _event_flags;      /* 28H: one bit per event group of the running event */
unsigned char _event_offset;     /* 06H: index of the module's first jump entry */
unsigned char _interrupt_depth;

void Master_OS(void)
{
    unsigned char *p;
    for (p = (unsigned char *)0x20; p < (unsigned char *)0x80; p++)
        *p = 0;
    _event_flags = 0;
    _event_offset = 0;
    _event_os();
}

void _EIDI(void)
{
    /* Let pending module events in, then close the window again. */
    _interrupt_depth++;
    _interrupt_depth--;
}
