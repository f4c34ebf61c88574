/* The persistent variables, in the board's persistent memory of 256 bytes by
 * address, and PEEK and POKE, in the board's data memory by address.
 * Multi-byte values are little-endian. */
#include <_Header16.H>

/* The memory's registers: the address of the byte the data register reads
 * and writes. The board refuses an address past 255. */
volatile unsigned int _memory_address;
volatile unsigned char _memory_data;

unsigned char _PEEKBYTE(int address)
{
    _memory_address = (unsigned int)address;
    return _memory_data;
}

unsigned short _PEEKWORD(int address)
{
    return (unsigned short)(_PEEKBYTE(address) | (_PEEKBYTE(address + 1) << 8));
}

unsigned long _PEEKDWORD(int address)
{
    return (unsigned long)_PEEKWORD(address) | ((unsigned long)_PEEKWORD(address + 2) << 16);
}

float _PEEKFLOAT(int address)
{
    float value;
    unsigned char *to = (unsigned char *)&value;
    unsigned char i;
    for (i = 0; i < 4; i++)
        to[i] = _PEEKBYTE(address + i);
    return value;
}

void _POKEBYTE(int address, unsigned char value)
{
    _memory_address = (unsigned int)address;
    _memory_data = value;
}

void _POKEWORD(int address, unsigned short value)
{
    _POKEBYTE(address, (unsigned char)value);
    _POKEBYTE(address + 1, (unsigned char)(value >> 8));
}

void _POKEDWORD(int address, unsigned long value)
{
    _POKEWORD(address, (unsigned short)value);
    _POKEWORD(address + 2, (unsigned short)(value >> 16));
}

void _POKEFLOAT(int address, float value)
{
    unsigned char *from = (unsigned char *)&value;
    unsigned char i;
    for (i = 0; i < 4; i++)
        _POKEBYTE(address + i, from[i]);
}

/* PEEK and POKE reach the data memory, where the program's own variables
 * live, not the persistent memory. */
unsigned int _PEEK(unsigned int address, unsigned char size)
{
    volatile unsigned char *at = (volatile unsigned char *)address;
    return size == 2 ? (unsigned int)(at[0] | at[1] << 8) : at[0];
}

void _POKE(unsigned int address, unsigned int value, unsigned char size)
{
    volatile unsigned char *at = (volatile unsigned char *)address;
    at[0] = (unsigned char)value;
    if (size == 2)
        at[1] = (unsigned char)(value >> 8);
}
