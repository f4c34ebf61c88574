/* The I2C bus, as its master, with the clock at 100 kHz. A bus is two
 * open-drain lines: a 0 in a port's latch pulls its line low, a 1 lets it go
 * high unless a device holds it low, and a read of the port gives the lines'
 * levels. I2CIN and I2COUT name the data pin of the port _i2c_port, 0 to 6,
 * whose clock is the pin after it; EEREAD and EEWRITE name the device (its
 * address, 8 or above), which sits on the board's own bus _i2c_board_port,
 * data on bit 0 and clock on bit 1. */
#include <_Header16.H>

volatile unsigned char _i2c_port;
volatile unsigned char _i2c_board_port;
/* 0 when the device acknowledged the last byte written, 1 when none did. */
unsigned char _i2c_ack;
/* 1 while a byte read waits for the master's answer on the ninth clock. */
static unsigned char _i2c_unanswered;

#define I2C_PORT_PINS 7

static unsigned char _i2c_board;          /* the bus is the board's own */
static unsigned char _i2c_data, _i2c_clock; /* the lines' bits */
static unsigned char _i2c_latch[2] = {0xFF, 0xFF};

/* Half a clock period in ticks of the board's timer. */
#define I2C_HALF_BIT 10

static void _i2c_half(void)
{
    _wait_until(_ticks_now(), I2C_HALF_BIT);
}

static void _i2c_line(unsigned char line, unsigned char level)
{
    unsigned char latch = _i2c_latch[_i2c_board];
    latch = level ? (unsigned char)(latch | line) : (unsigned char)(latch & ~line);
    _i2c_latch[_i2c_board] = latch;
    if (_i2c_board)
        _i2c_board_port = latch;
    else
        _i2c_port = latch;
}

static unsigned char _i2c_data_level(void)
{
    return (unsigned char)(((_i2c_board ? _i2c_board_port : _i2c_port) & _i2c_data) != 0);
}

/* One clock pulse with the data line as `b` puts it, from the clock low to
 * the clock low again. */
static void _i2c_bit(unsigned char b)
{
    _i2c_line(_i2c_data, b);
    _i2c_half();
    _i2c_line(_i2c_clock, 1);
    _i2c_half();
    _i2c_line(_i2c_clock, 0);
}

/* The data line let go, then read while the clock is high. */
static unsigned char _i2c_read_bit(void)
{
    unsigned char b;
    _i2c_line(_i2c_data, 1);
    _i2c_half();
    _i2c_line(_i2c_clock, 1);
    _i2c_half();
    b = _i2c_data_level();
    _i2c_line(_i2c_clock, 0);
    return b;
}

/* The master answers a byte it read once it knows what follows it: the read
 * of another byte acknowledges it, anything else (the end of the statement's
 * reading, a stop, a start) does not. Every read form reaches the bus through
 * this, so the last byte read, kept or skipped, gets the no acknowledge. */
static void _i2c_answer(unsigned char no_ack)
{
    if (!_i2c_unanswered)
        return;
    _i2c_unanswered = 0;
    _i2c_bit(no_ack);
}

static void _i2c_select(unsigned char bus)
{
    _i2c_board = bus >= I2C_PORT_PINS;
    _i2c_data = (unsigned char)(_i2c_board ? 1 : 1 << bus);
    _i2c_clock = (unsigned char)(_i2c_data << 1);
}

/* The data line falls while the clock is high; a start within a transfer
 * (the clock low) first lets both lines go high. */
void _I2C_START(unsigned char bus)
{
    _i2c_answer(1);
    _i2c_select(bus);
    _i2c_line(_i2c_data, 1);
    _i2c_line(_i2c_clock, 1);
    _i2c_half();
    _i2c_line(_i2c_data, 0);
    _i2c_half();
    _i2c_line(_i2c_clock, 0);
}

/* The data line rises while the clock is high. */
void _I2C_STOP(unsigned char bus)
{
    _i2c_answer(1);
    _i2c_select(bus);
    _i2c_line(_i2c_data, 0);
    _i2c_half();
    _i2c_line(_i2c_clock, 1);
    _i2c_half();
    _i2c_line(_i2c_data, 1);
    _i2c_half();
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

void _I2C_SEND_ACK(void) { _i2c_answer(0); }
void _I2C_SEND_NO_ACK(void) { _i2c_answer(1); }
void _I2C_INTERN_SEND_ACK(void) { _i2c_answer(0); }
void _I2C_INTERN_SEND_NO_ACK(void) { _i2c_answer(1); }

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

/* A byte read, which waits for its answer (_i2c_answer). */
void _I2C_READ_BYTE(void *item)
{
    unsigned char i, b = 0;
    _i2c_answer(0);
    for (i = 0; i < 8; i++)
        b = (unsigned char)((b << 1) | _i2c_read_bit());
    *(unsigned char *)item = b;
    _i2c_unanswered = 1;
}

/* Bytes read into `p`, `step` apart. */
static void _i2c_read_bytes(unsigned char *p, unsigned int count, unsigned int step)
{
    while (count--) {
        _I2C_READ_BYTE(p);
        p += step;
    }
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
    _i2c_read_bytes((unsigned char *)item, size, 1);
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
    if (step == 0)
        step = 1;
    if (length == 0)
        length = 1;
    _i2c_read_bytes((unsigned char *)data + start, length, step);
}

/* Bytes read and passed over. */
void _I2C_SKIP(unsigned int count)
{
    unsigned char dummy;
    while (count--)
        _I2C_READ_BYTE(&dummy);
}
