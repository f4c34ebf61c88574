/* Serial pins: 8 data bits, no parity, one stop bit, at the baud rate of the
 * BAUD2400 .. BAUD19200 parameter (0 to 3). */
#include <_Header16.H>

volatile unsigned char _serial_port;
unsigned char _serial_pin;
unsigned char _serial_baud;
unsigned int _serial_timeout;

/* A bit's time in ticks of the board's timer at each rate code (2,000,000
 * ticks a second divided by 2400, 4800, 9600 and 19200); 0 for a code that
 * names no rate, at which nothing is sent or read. */
static unsigned int _serial_bit_ticks(void)
{
    static const unsigned int ticks[4] = {833, 417, 208, 104};
    return _serial_baud < 4 ? ticks[_serial_baud] : 0;
}

static unsigned char _serial_level(void)
{
    return (unsigned char)((_serial_port >> _serial_pin) & 1);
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

/* The start bit, the data bits from the lowest, the stop bit: each edge at
 * its place counted from the start bit's, so the bits keep their rate. */
void _SER_OUT_BYTE(unsigned char value)
{
    unsigned int bit = _serial_bit_ticks(), at;
    unsigned int frame = (unsigned int)(0x200 | (value << 1));
    unsigned char mask = (unsigned char)(1 << _serial_pin), i;
    if (!bit)
        return;
    at = _ticks_now();
    for (i = 0; i < 10; i++) {
        if (frame & 1)
            _serial_port |= mask;
        else
            _serial_port &= (unsigned char)~mask;
        frame >>= 1;
        at = _wait_until(at, bit);
    }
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

/* True when nothing arrived within ms milliseconds of the board's timer; the
 * header's _SER_IN_TIMEOUT then goes to its label. The line is watched all
 * the while, so that a start bit is seen at its edge. */
int _SER_IN_TIMED_OUT(unsigned int ms)
{
    unsigned int from = _ticks_now();
    _serial_timeout = ms;
    for (;;) {
        if (!_serial_level())
            return 0;
        if (!ms)
            return 1;
        if ((unsigned int)(_ticks_now() - from) >= _TICKS_PER_MS) {
            from += _TICKS_PER_MS;
            ms--;
        }
    }
}

/* C compiled without the header's macro calls the time-out by name: it sets
 * the time the next byte may take. */
#undef _SER_IN_TIMEOUT
void _SER_IN_TIMEOUT(unsigned int ms)
{
    _serial_timeout = ms;
}

/* Each bit is read in its middle, counted from the start bit's edge; the
 * read ends in the middle of the stop bit, so that a low last data bit is not
 * taken for the next start bit. */
void _SER_IN_BYTE(void *item)
{
    unsigned int bit = _serial_bit_ticks(), at;
    unsigned char i, b = 0;
    if (bit) {
        while (_serial_level())
            _EIDI();
        at = _wait_until(_ticks_now(), bit / 2);
        for (i = 0; i < 8; i++) {
            at = _wait_until(at, bit);
            b |= (unsigned char)(_serial_level() << i);
        }
        _wait_until(at, bit);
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
