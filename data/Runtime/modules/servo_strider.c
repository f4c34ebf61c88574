/* The frame-playing servo modules (ServoStriderA, ServoStrider8, ServoStrider8A):
 * they share one command set on the module bus. */
#include <_Header16.H>

void _bus_begin(unsigned char id, unsigned char command);
void _bus_put(unsigned char b);
void _bus_send(void);

void _ServoStrider_LoadFrame(unsigned char id, unsigned char frame)
{
    _bus_begin(id, 0x10);
    _bus_put(frame);
    _bus_send();
}

void _ServoStrider_RunAllServo(unsigned char id)
{
    _bus_begin(id, 0x11);
    _bus_send();
}

void _ServoStrider_SetPosOffset(unsigned char id, unsigned char channel, int offset)
{
    _bus_begin(id, 0x12);
    _bus_put(channel);
    _bus_put((unsigned char)offset);
    _bus_send();
}
