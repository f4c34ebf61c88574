/* The debug channel to the IDE's terminal: a statement's debug id, then its
 * operands' bytes; input waits for as many bytes as the operand holds. */
#include <_Header16.H>

volatile unsigned char _debug_port;
volatile unsigned char _debug_ready;
unsigned int _debug_in_size;

static void _debug_send(unsigned char b)
{
    while (!_debug_ready)
        _EIDI();
    _debug_port = b;
}

static unsigned char _debug_receive(void)
{
    while (!_debug_ready)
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
    _debug_in_size = size;
    while (size--)
        _debug_send(*p++);
}

void _DEBUG_IN(void *data)
{
    /* The size is the one the preceding _DEBUG_OUT of the statement named. */
    unsigned char *p = (unsigned char *)data;
    unsigned int n = _debug_in_size;
    while (n--)
        *p++ = _debug_receive();
}
