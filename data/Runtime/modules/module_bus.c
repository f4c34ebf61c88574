/* The module bus: every module routine sends a command frame (module id,
 * command, arguments) and, for a query, reads the answer. On the bus a frame
 * goes out as its length and then its bytes, so that every module finds where
 * each frame begins; a read of the bus gives the next byte of the addressed
 * module's answer (255 where no module answers). */
#include <_Header16.H>

volatile unsigned char _bus_port;
unsigned char _bus_frame[12];
unsigned char _bus_length;

void _bus_begin(unsigned char id, unsigned char command)
{
    _bus_frame[0] = id;
    _bus_frame[1] = command;
    _bus_length = 2;
}

void _bus_put(unsigned char b)
{
    if (_bus_length < sizeof(_bus_frame))
        _bus_frame[_bus_length++] = b;
}

void _bus_put_word(unsigned int w)
{
    _bus_put((unsigned char)w);
    _bus_put((unsigned char)(w >> 8));
}

void _bus_put_long(unsigned long v)
{
    _bus_put_word((unsigned int)v);
    _bus_put_word((unsigned int)(v >> 16));
}

void _bus_send(void)
{
    unsigned char i;
    _bus_port = _bus_length;
    for (i = 0; i < _bus_length; i++)
        _bus_port = _bus_frame[i];
}

unsigned char _bus_get(void)
{
    return _bus_port;
}

unsigned int _bus_get_word(void)
{
    unsigned int low = _bus_get();
    return (unsigned int)(low | (_bus_get() << 8));
}
