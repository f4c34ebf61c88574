/* The debug channel to the IDE's terminal: a statement's debug id, then its
 * operands' bytes. Input arrives as the terminal sends it: the byte count of
 * one input, then its bytes; the terminal sends as many as the operand's type
 * takes (one for a key, two for a Word, a string's size less one, ...). */
#include <_Header16.H>

/* The channel's byte, and its state: bit 0 set when the terminal takes a
 * byte, bit 1 when a byte it sent waits to be read. */
volatile unsigned char _debug_port;
volatile unsigned char _debug_ready;

#define DEBUG_TAKES 1
#define DEBUG_GIVES 2

static void _debug_send(unsigned char b)
{
    while (!(_debug_ready & DEBUG_TAKES))
        _EIDI();
    _debug_port = b;
}

static unsigned char _debug_receive(void)
{
    while (!(_debug_ready & DEBUG_GIVES))
        _EIDI();
    return _debug_port;
}

void _DEBUG_ID(unsigned char id)
{
    _debug_send(id);
}

void _DEBUG_OUT(const void *data, unsigned int size)
{
    const unsigned char *p = (const unsigned char *)data;
    while (size--)
        _debug_send(*p++);
}

void _DEBUG_IN(void *data)
{
    unsigned char *p = (unsigned char *)data;
    unsigned char n = _debug_receive();
    while (n--)
        *p++ = _debug_receive();
}
