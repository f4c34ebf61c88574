/* The I2C bus on a chosen pin (the clock is the pin after it). */
#include <_Header16.H>

volatile unsigned char _i2c_port;
unsigned char _i2c_pin;
unsigned char _i2c_ack;

static void _i2c_bit(unsigned char b)
{
    _i2c_port = (unsigned char)(b ? (1 << _i2c_pin) : 0);
    _i2c_port |= (unsigned char)(2 << _i2c_pin);
    _i2c_port &= (unsigned char)~(2 << _i2c_pin);
}

static unsigned char _i2c_read_bit(void)
{
    unsigned char b;
    _i2c_port |= (unsigned char)(2 << _i2c_pin);
    b = (unsigned char)((_i2c_port >> _i2c_pin) & 1);
    _i2c_port &= (unsigned char)~(2 << _i2c_pin);
    return b;
}

void _I2C_START(unsigned char pin)
{
    _i2c_pin = pin;
    _i2c_bit(1);
    _i2c_bit(0);
}

void _I2C_STOP(unsigned char pin)
{
    _i2c_pin = pin;
    _i2c_bit(0);
    _i2c_bit(1);
}

void _I2C_WRITE_BYTE(unsigned char value)
{
    unsigned char i;
    for (i = 0; i < 8; i++)
        _i2c_bit((unsigned char)((value << i) & 0x80));
    _i2c_ack = _i2c_read_bit();
}

void _I2C_SEND_ADDR(unsigned char address, unsigned char flag)
{
    _I2C_WRITE_BYTE((unsigned char)((address & 0xFE) | (flag & 1)));
}

void _I2C_SEND_ACK(void) { _i2c_bit(0); }
void _I2C_SEND_NO_ACK(void) { _i2c_bit(1); }
void _I2C_INTERN_SEND_ACK(void) { _i2c_bit(0); }
void _I2C_INTERN_SEND_NO_ACK(void) { _i2c_bit(1); }

void _I2C_WRITE_VALUE(unsigned long value, unsigned int size)
{
    while (size--) {
        _I2C_WRITE_BYTE((unsigned char)value);
        value >>= 8;
    }
}

/* A Float's bytes, lowest first, as they lie in memory. */
void _I2C_WRITE_FLOAT(float value)
{
    const unsigned char *p = (const unsigned char *)&value;
    unsigned int size = sizeof value;
    while (size--)
        _I2C_WRITE_BYTE(*p++);
}

void _I2C_WRITE_STRING(const unsigned char *text, unsigned int length)
{
    /* A length of 0 sends up to the terminating zero. */
    if (length == 0)
        while (*text)
            _I2C_WRITE_BYTE(*text++);
    while (length--)
        _I2C_WRITE_BYTE(*text++);
}

void _I2C_WRITE_ARRAY(const void *data, unsigned int length)
{
    const unsigned char *p = (const unsigned char *)data;
    while (length--)
        _I2C_WRITE_BYTE(*p++);
}

void _I2C_WRITE_REPEAT(unsigned char value, unsigned int count)
{
    while (count--)
        _I2C_WRITE_BYTE(value);
}

void _I2C_READ_BYTE(void *item)
{
    unsigned char i, b = 0;
    for (i = 0; i < 8; i++)
        b = (unsigned char)((b << 1) | _i2c_read_bit());
    *(unsigned char *)item = b;
}

/* One byte read, which becomes a whole variable's value. */
unsigned char _I2C_IN_VALUE(void)
{
    unsigned char b;
    _I2C_READ_BYTE(&b);
    return b;
}

void _I2C_READ_VALUE(void *item, unsigned int size)
{
    unsigned char *p = (unsigned char *)item;
    while (size--)
        _I2C_READ_BYTE(p++);
}

/* The text ends after the last byte read, as a serial string read ends it. */
void _I2C_READ_STRING(unsigned char *text, unsigned int length, unsigned int start, unsigned int step)
{
    if (step == 0)
        step = 1;
    if (length == 0)
        length = 1;
    _I2C_READ_ARRAY(text, length, start, step);
    text[start + (length - 1) * step + 1] = 0;
}

void _I2C_READ_ARRAY(void *data, unsigned int length, unsigned int start, unsigned int step)
{
    unsigned char *p = (unsigned char *)data + start;
    if (step == 0)
        step = 1;
    if (length == 0)
        length = 1;
    while (length--) {
        _I2C_READ_BYTE(p);
        p += step;
    }
}

void _I2C_SKIP(unsigned int count)
{
    unsigned char dummy;
    while (count--)
        _I2C_READ_BYTE(&dummy);
}
