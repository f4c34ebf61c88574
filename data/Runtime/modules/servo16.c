/* The Servo16 module: sixteen servo channels. */
#include <_Header16.H>

void _bus_begin(unsigned char id, unsigned char command);
void _bus_put(unsigned char b);
void _bus_put_word(unsigned int w);
void _bus_put_long(unsigned long v);
void _bus_send(void);
unsigned char _bus_get(void);
unsigned int _bus_get_word(void);

/* Frame: id, 0x01, channel, then the position's low byte and its high byte. */
void _Servo16_SetPosition(unsigned char id, unsigned char channel, unsigned int position)
{
    _bus_begin(id, 0x01);
    _bus_put(channel);
    _bus_put_word(position);
    _bus_send();
}

unsigned int _Servo16_GetPosition(unsigned char id, unsigned char channel)
{
    _bus_begin(id, 0x02);
    _bus_put(channel);
    _bus_send();
    /* The answer's low byte is read first, then its high byte. */
    return _bus_get_word();
}

void _Servo16_Move(unsigned char id, unsigned char channel, unsigned int position, unsigned char type,
                   unsigned int time)
{
    /* At eight bytes (id, command, channel, a two-byte position, type and a two-byte time), this
       frame stays within the bus frame's twelve. */
    _bus_begin(id, 0x03);
    _bus_put(channel);
    _bus_put_word(position);
    _bus_put(type);
    _bus_put_word(time);
    _bus_send();
}

void _Servo16_SetSpeed(unsigned char id, unsigned char channel, unsigned char type, unsigned char speed)
{
    _bus_begin(id, 0x04);
    _bus_put(channel);
    _bus_put(type);
    _bus_put(speed);
    _bus_send();
}

unsigned char _Servo16_IsMoving(unsigned char id, unsigned char channel)
{
    _bus_begin(id, 0x05);
    _bus_put(channel);
    _bus_send();
    return _bus_get();
}

int _Servo16_GetLoad(unsigned char id, unsigned char channel)
{
    _bus_begin(id, 0x06);
    _bus_put(channel);
    _bus_send();
    /* The two answer bytes are read as a Word and then cast to int. */
    return (int)_bus_get_word();
}

float _Servo16_GetAngle(unsigned char id, unsigned char channel)
{
    /* Positions 500 to 2500 span 0 to 180 degrees. */
    return _MUL(_SUB((float)_Servo16_GetPosition(id, channel), 500), 0.09f);
}

void _Servo16_Release(unsigned char id, unsigned char channel)
{
    _bus_begin(id, 0x07);
    _bus_put(channel);
    _bus_send();
}

void _Servo16_Stop(unsigned char id)
{
    /* The frame names no channel and reaches the module as a whole. */
    _bus_begin(id, 0x08);
    _bus_send();
}
