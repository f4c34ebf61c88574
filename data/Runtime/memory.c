/* PEEK and POKE, and the persistent variables that live in data memory by
 * address. Multi-byte values are little-endian. */
#include <_Header16.H>

unsigned char _PEEKBYTE(unsigned int address)
{
    return *(volatile unsigned char *)address;
}

unsigned int _PEEKWORD(unsigned int address)
{
    return (unsigned int)(_PEEKBYTE(address) | (_PEEKBYTE(address + 1) << 8));
}

unsigned long _PEEKDWORD(unsigned int address)
{
    return (unsigned long)_PEEKWORD(address) | ((unsigned long)_PEEKWORD(address + 2) << 16);
}

float _PEEKFLOAT(unsigned int address)
{
    float value;
    unsigned char *to = (unsigned char *)&value;
    unsigned char i;
    for (i = 0; i < 4; i++)
        to[i] = _PEEKBYTE(address + i);
    return value;
}

void _POKEBYTE(unsigned int address, unsigned char value)
{
    *(volatile unsigned char *)address = value;
}

void _POKEWORD(unsigned int address, unsigned int value)
{
    _POKEBYTE(address, (unsigned char)value);
    _POKEBYTE(address + 1, (unsigned char)(value >> 8));
}

void _POKEDWORD(unsigned int address, unsigned long value)
{
    _POKEWORD(address, (unsigned int)value);
    _POKEWORD(address + 2, (unsigned int)(value >> 16));
}

void _POKEFLOAT(unsigned int address, float value)
{
    unsigned char *from = (unsigned char *)&value;
    unsigned char i;
    for (i = 0; i < 4; i++)
        _POKEBYTE(address + i, from[i]);
}

unsigned int _PEEK(unsigned int address, unsigned char size)
{
    return size == 2 ? _PEEKWORD(address) : _PEEKBYTE(address);
}

void _POKE(unsigned int address, unsigned int value, unsigned char size)
{
    if (size == 2)
        _POKEWORD(address, value);
    else
        _POKEBYTE(address, (unsigned char)value);
}
