/* Serial pins: 8 data bits, no parity, one stop bit, at the baud rate of the
 * BAUD2400 .. BAUD19200 parameter (0 to 3). */
#include <_Header16.H>

volatile unsigned char _serial_port;
unsigned char _serial_pin;
unsigned char _serial_baud;
unsigned int _serial_timeout;

/* 52 passes of the wait are a bit at 2400 baud, half as many at each faster
 * rate. */
static void _serial_wait(unsigned int n)
{
    while (n--)
        ;
}

static void _serial_bit_time(void)
{
    _serial_wait((unsigned int)(52 >> _serial_baud));
}

void _SER_OUT_BEGIN(unsigned char pin, unsigned int baud)
{
    _serial_pin = pin;
    _serial_baud = (unsigned char)baud;
}

void _SER_OUT_END(unsigned char pin)
{
    _serial_port |= (unsigned char)(1 << pin);
}

void _SER_OUT_BYTE(unsigned char value)
{
    unsigned char i;
    _serial_port &= (unsigned char)~(1 << _serial_pin);
    _serial_bit_time();
    for (i = 0; i < 8; i++) {
        if ((value >> i) & 1)
            _serial_port |= (unsigned char)(1 << _serial_pin);
        else
            _serial_port &= (unsigned char)~(1 << _serial_pin);
        _serial_bit_time();
    }
    _serial_port |= (unsigned char)(1 << _serial_pin);
    _serial_bit_time();
}

void _SER_OUT_STRING(const unsigned char *text, unsigned int length)
{
    if (length == 0)
        while (*text)
            _SER_OUT_BYTE(*text++);
    while (length--)
        _SER_OUT_BYTE(*text++);
}

void _SER_OUT_ARRAY(const void *data, unsigned int length)
{
    const unsigned char *p = (const unsigned char *)data;
    while (length--)
        _SER_OUT_BYTE(*p++);
}

void _SER_OUT_REPEAT(unsigned char value, unsigned int count)
{
    while (count--)
        _SER_OUT_BYTE(value);
}

void _SER_IN_BEGIN(unsigned char pin, unsigned int baud)
{
    _serial_pin = pin;
    _serial_baud = (unsigned char)baud;
    _serial_timeout = 0;
}

void _SER_IN_END(unsigned char pin)
{
    _serial_pin = pin;
}

/* True when nothing arrived within ms; the header's _SER_IN_TIMEOUT then goes
 * to its label. */
int _SER_IN_TIMED_OUT(unsigned int ms)
{
    unsigned int n;
    _serial_timeout = ms;
    for (n = 0; n < ms; n++)
        if (!((_serial_port >> _serial_pin) & 1))
            return 0;
    return 1;
}

/* C compiled without the header's macro calls the time-out by name: it sets
 * the time the next byte may take. */
#undef _SER_IN_TIMEOUT
void _SER_IN_TIMEOUT(unsigned int ms)
{
    _serial_timeout = ms;
}

void _SER_IN_BYTE(void *item)
{
    unsigned char i, b = 0;
    while ((_serial_port >> _serial_pin) & 1)
        _EIDI();
    /* From the start bit's edge to the middle of the first data bit; each bit
     * is read in its middle. */
    _serial_wait((unsigned int)(26 >> _serial_baud));
    for (i = 0; i < 8; i++) {
        _serial_bit_time();
        b |= (unsigned char)(((_serial_port >> _serial_pin) & 1) << i);
    }
    *(unsigned char *)item = b;
}

/* The next byte received, as the value of a SERIN item of any width. */
unsigned char _SER_IN_VALUE(void)
{
    unsigned char b;
    _SER_IN_BYTE(&b);
    return b;
}

void _SER_IN_STRING(unsigned char *text, unsigned int length)
{
    while (length--)
        _SER_IN_BYTE(text++);
    *text = 0;
}

void _SER_IN_ARRAY(void *data, unsigned int length)
{
    unsigned char *p = (unsigned char *)data;
    while (length--)
        _SER_IN_BYTE(p++);
}

void _SER_IN_SKIP(unsigned int count)
{
    unsigned char dummy;
    while (count--)
        _SER_IN_BYTE(&dummy);
}
