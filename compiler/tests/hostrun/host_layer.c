/* The host run's board. The program and the run-time run on a simulated chip
   whose int is 16 bits and long 32, as on the target. The serial output and
   input, I2C, debug, module bus, buzzer, analog input and persistent memory
   routines drive the board's ports and registers, where the pin board's
   devices report what they saw (take_device_reports); where the rest of the run-time
   would reach the board it calls the routines here instead. They keep the
   simulated clock, feed the scenario's inputs, run its events and write the
   record: one line per I/O statement, sent over the simulated chip's UART as
   "+<piece>" lines that continue a record line and one "=<rest>" line that ends
   it, "!<fault>" lines for what the board would not take (the run fails), and
   a last "#<why>" line telling why the run stopped. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

#include <_Header16.H>

#include "host_layer.h"
#include "host_scenario.h"

/* Statements in a row without simulated time passing before the run counts as
   stuck (a busy loop that waits for nothing the host run changes). */
#define STALL_STEPS 100000UL
#define UART_PIECE 100
/* The devices' reports (standins/pinboard/mailbox.h): the number of bytes
   waiting, and the next of them; a write of the count ends the run for them. */
#define DEVICE_REPORTS (*(volatile unsigned char *)0x2C)
#define DEVICE_REPORT_BYTE (*(volatile unsigned char *)0x2D)

extern volatile unsigned char _serial_port;
extern unsigned char _serial_pin;
extern unsigned char _serial_baud;
extern unsigned int _serial_timeout;
extern unsigned char _event_flags;
extern unsigned char _event_offset;
extern volatile unsigned int _beep_frequency;

/* What a reset of the board leaves as it is: the clock and the inputs and
   events of the world around the board (the devices of the pin board, the
   modules and the persistent memory among them, keep their own). The chip's
   start-up does not clear it; the first start does. */
#define STARTED 0x5A3C
/* The board's data memory as PEEK and POKE reach it: its addresses are
   taken modulo its size (a Word at its last byte reaches one byte past it). */
#define DATA_MEMORY_BYTES 1024
static struct {
    unsigned int started;
    unsigned char next_event, next_reset;
    unsigned char event_ran[32]; /* a bit per event of the scenario */
    unsigned char data_memory[DATA_MEMORY_BYTES + 1];
} kept __attribute__((section(".noinit")));

/* The world's clock in milliseconds: the board's waits move it on, and the
   pin board's devices read it here to time what they do. */
unsigned long host_clock_ms __attribute__((section(".noinit")));

static unsigned long stall;
static unsigned char in_event;
static unsigned char first_port[3];

/* ---- the record ---- */

static void uart_put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
}

static void uart_line(char mark, const char *text, unsigned int n)
{
    unsigned int i;
    uart_put(mark);
    for (i = 0; i < n; i++)
        uart_put(text[i]);
    uart_put('\n');
}

static void uart_text(char mark, const char *text)
{
    const char *end = text;
    while (*end)
        end++;
    uart_line(mark, text, (unsigned int)(end - text));
}

/* A record line goes out as it grows, however long it gets. */
static char piece[UART_PIECE];
static unsigned char piece_length;

static void add_char(char c)
{
    if (piece_length == UART_PIECE) {
        uart_line('+', piece, UART_PIECE);
        piece_length = 0;
    }
    piece[piece_length++] = c;
}

static void add_text(const char *s)
{
    while (*s)
        add_char(*s++);
}

static void add_number(long v)
{
    char digits[12];
    unsigned char n = 0;
    unsigned long u = v < 0 ? (unsigned long)-v : (unsigned long)v;
    if (v < 0)
        add_char('-');
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        add_char(digits[--n]);
}

static void send_line(void)
{
    uart_line('=', piece, piece_length);
    piece_length = 0;
}

/* Runs of printable ASCII but the quote and the backslash as one quoted text,
   every other byte as its decimal number, items apart by one space; `numbers`:
   every byte as its number, each after a space (a bitmap's rows). */
struct bytes_text {
    unsigned int count;
    unsigned char quoted, numbers;
};

static void add_byte(struct bytes_text *t, unsigned char b)
{
    unsigned char printable = !t->numbers && b >= 32 && b <= 126 && b != '"' && b != '\\';
    if (t->quoted && !printable) {
        add_char('"');
        t->quoted = 0;
    }
    if (!t->quoted && (t->count > 0 || t->numbers))
        add_char(' ');
    if (printable) {
        if (!t->quoted)
            add_char('"');
        t->quoted = 1;
        add_char((char)b);
    } else {
        add_number(b);
    }
    t->count++;
}

static void end_bytes(struct bytes_text *t)
{
    if (t->quoted)
        add_char('"');
    t->quoted = 0;
}

/* A record line still growing: the bytes of a statement, or the text or the
   bitmap rows a display receives until it gets another command. Its head goes
   out with its first byte: an I2C transaction that reads leaves no line. */
enum { OPEN_NONE, OPEN_SERIAL, OPEN_I2C, OPEN_DEBUG, OPEN_PRINT, OPEN_BITMAP };
static struct {
    unsigned char kind;
    unsigned char id; /* the pin or the module id */
    unsigned char x, y;
    unsigned char headed;
    struct bytes_text text;
} open;

static void add_module(unsigned char id)
{
    add_text(host_module_name[id & 31]);
    add_char(' ');
    add_number(id);
    add_text(": ");
}

/* The serial line's baud rate, after its pin unless it is the usual 9600:
   a statement at another rate than the program states fails its record. */
static unsigned int serial_rate; /* the rate code of the statement */

static void add_serial_rate(void)
{
    static const unsigned int rates[] = {2400, 4800, 9600, 19200};
    if (serial_rate == 2)
        return;
    add_text(" at ");
    if (serial_rate < 4) {
        add_number(rates[serial_rate]);
    } else {
        add_text("rate code ");
        add_number(serial_rate);
    }
}

static void add_head(void)
{
    open.headed = 1;
    switch (open.kind) {
    case OPEN_SERIAL:
        add_text("serial ");
        add_number(open.id);
        add_serial_rate();
        add_text(": ");
        break;
    case OPEN_I2C:
        add_text("i2c ");
        add_number(open.id);
        add_text(": ");
        break;
    case OPEN_DEBUG:
        add_text("debug: ");
        break;
    case OPEN_PRINT:
        add_module(open.id);
        add_text("print ");
        break;
    case OPEN_BITMAP:
        add_module(open.id);
        add_text("bitmap ");
        add_number(open.x);
        add_char(' ');
        add_number(open.y);
        break;
    }
}

static void close_open(void)
{
    if (open.kind == OPEN_NONE)
        return;
    if (open.kind == OPEN_I2C && !open.headed) {
        /* A read, or a start and stop without a byte. */
        open.kind = OPEN_NONE;
        return;
    }
    if (!open.headed)
        add_head();
    end_bytes(&open.text);
    open.kind = OPEN_NONE;
    send_line();
}

static void begin(unsigned char kind, unsigned char id)
{
    close_open();
    open.kind = kind;
    open.id = id;
    open.headed = 0;
    open.text.count = 0;
    open.text.quoted = 0;
    open.text.numbers = kind == OPEN_BITMAP;
}

static void append(unsigned char b)
{
    if (!open.headed)
        add_head();
    add_byte(&open.text, b);
}

static volatile unsigned char *const ports[3] = {&porta, &portb, &portc};

/* The text added since the last line as a fault: the run fails with it. */
static void fault_line(void)
{
    uart_line('!', piece, piece_length);
    piece_length = 0;
}

static void take_device_reports(void);

static void finish(const char *why)
{
    unsigned char i;
    DEVICE_REPORTS = 0;
    take_device_reports();
    close_open();
    for (i = 0; i < 3; i++) {
        if (*ports[i] == first_port[i])
            continue;
        add_text("port");
        add_char((char)('a' + i));
        add_text(" = ");
        add_number(*ports[i]);
        send_line();
    }
    for (i = 0; i < host_event_count; i++) {
        if (kept.event_ran[i / 8] & (1 << (i % 8)))
            continue;
        add_text("the event ");
        add_text(host_events[i].name);
        add_text(" at ");
        add_number((long)host_events[i].ms);
        add_text(" ms never ran");
        fault_line();
    }
    uart_text('#', why);
    cli();
    for (;;)
        sleep_mode();
}

/* ---- the devices at the board's ports ---- */

static unsigned long report_number(unsigned char bytes)
{
    unsigned long v = 0;
    unsigned char i;
    for (i = 0; i < bytes; i++)
        v |= (unsigned long)DEVICE_REPORT_BYTE << (8 * i);
    return v;
}

/* What the devices saw since the statement before: a serial peer's bytes of
   one pin are one line, an I2C write transaction another, a tone the buzzer
   played and a byte written to the persistent memory each one. */
static void take_device_reports(void)
{
    unsigned char kind, a, b, n;
    unsigned int at;
    while (DEVICE_REPORTS) {
        kind = DEVICE_REPORT_BYTE;
        a = DEVICE_REPORT_BYTE;
        switch (kind) {
        case 'S':
            b = DEVICE_REPORT_BYTE;
            if (open.kind != OPEN_SERIAL || open.id != a) {
                begin(OPEN_SERIAL, a);
                serial_rate = _serial_baud;
            }
            append(b);
            break;
        case 'D':
            if (open.kind != OPEN_DEBUG)
                begin(OPEN_DEBUG, 0);
            append(a);
            break;
        case 'E':
            close_open();
            add_text("serial ");
            add_number(a);
            add_text(": a frame without its stop bit");
            fault_line();
            break;
        case 'I':
            n = DEVICE_REPORT_BYTE;
            begin(OPEN_I2C, a);
            while (n--)
                append(DEVICE_REPORT_BYTE);
            close_open();
            break;
        case 'M':
            /* A module's command: its words, then the bytes it carried. */
            close_open();
            add_module(a);
            for (n = DEVICE_REPORT_BYTE; n; n--)
                add_char((char)DEVICE_REPORT_BYTE);
            n = DEVICE_REPORT_BYTE;
            if (n) {
                struct bytes_text t = {0, 0, 0};
                add_char(' ');
                while (n--)
                    add_byte(&t, DEVICE_REPORT_BYTE);
                end_bytes(&t);
            }
            send_line();
            break;
        case 'P':
            b = DEVICE_REPORT_BYTE;
            if (open.kind != OPEN_PRINT || open.id != a)
                begin(OPEN_PRINT, a);
            append(b);
            break;
        case 'B':
            begin(OPEN_BITMAP, a);
            open.x = DEVICE_REPORT_BYTE;
            open.y = DEVICE_REPORT_BYTE;
            break;
        case 'R':
            b = DEVICE_REPORT_BYTE;
            if (open.kind == OPEN_BITMAP && open.id == a) {
                append(b);
            } else {
                close_open();
                add_module(a);
                add_text("row ");
                add_number(b);
                send_line();
            }
            break;
        case 'U':
            close_open();
            add_text("the module bus: a frame its module cannot take:");
            while (a--) {
                add_char(' ');
                add_number(DEVICE_REPORT_BYTE);
            }
            fault_line();
            break;
        case 'F':
            b = DEVICE_REPORT_BYTE;
            close_open();
            add_text("i2c ");
            add_number(a);
            add_text(": the data line was held low while the device at ");
            add_number(b);
            add_text(" sent a 1");
            fault_line();
            break;
        case 'N':
            b = DEVICE_REPORT_BYTE;
            close_open();
            add_text("i2c ");
            add_number(a);
            add_text(": no device answers a read at ");
            add_number(b & 0xFE);
            fault_line();
            break;
        case 'T':
            close_open();
            add_text("beep: ");
            add_number((unsigned int)(a | report_number(1) << 8));
            add_char(' ');
            add_number((long)report_number(4));
            send_line();
            break;
        case 'W':
            b = DEVICE_REPORT_BYTE;
            close_open();
            add_text("poke ");
            add_number(a);
            add_text(": ");
            add_number(b);
            send_line();
            break;
        case 'X':
            at = (unsigned int)report_number(2);
            close_open();
            add_text(a ? "poke " : "peek ");
            add_number(at);
            add_text(": past the 256 bytes of the persistent memory");
            fault_line();
            break;
        case 'A':
            close_open();
            add_text("adc ");
            add_number(a);
            add_text(": the board has no analog input of this number");
            fault_line();
            break;
        default:
            add_text("a device report of an unknown kind ");
            add_number(kind);
            fault_line();
            finish("fault");
        }
    }
}

/* ---- time, statements and events ---- */

/* The board's interrupt of a module event: the event OS finds the module's
   first jump entry by its id, sets the event's group bit, and jumps to the
   entry of the event's number, whose dispatcher calls the function of each set
   group bit. True when a function ran. */
/* Raises the scenario's event `k` through the dispatcher the event OS gives
   its group. It counts as run once its procedure is entered: a reset that cuts
   the procedure short does not raise it again. */
static void raise_event(unsigned char k)
{
    const struct host_event *e = &host_events[k];
    unsigned char i;
    unsigned int entry;
    for (i = 0; i < host_event_table_count && host_event_table[i] >> 8 != e->id * 8U; i++)
        ;
    if (i == host_event_table_count)
        return;
    _event_offset = (unsigned char)host_event_table[i];
    entry = (unsigned int)_event_offset + e->number;
    if (entry < host_jump_entry_count && host_jump_entries[entry] >= 0) {
        const struct host_dispatcher *d = &host_dispatchers[host_jump_entries[entry]];
        if (d->call[e->group]) {
            kept.event_ran[k / 8] |= (unsigned char)(1 << (k % 8));
            _event_flags = (unsigned char)(1 << e->group);
            d->call[e->group]();
        }
    }
    _event_flags = 0;
}

static void run_due_events(void)
{
    if (in_event)
        return;
    while (kept.next_event < host_event_count && host_events[kept.next_event].ms <= host_clock_ms) {
        in_event = 1;
        raise_event(kept.next_event++);
        in_event = 0;
    }
}

/* A reset of the board: the chip starts again from its reset vector. */
static void reset_if_due(void)
{
    if (kept.next_reset >= host_reset_count || host_clock_ms < host_resets[kept.next_reset])
        return;
    kept.next_reset++;
    close_open();
    /* The reset stops the board's tone generator, as it does the chip. */
    _beep_frequency = 0;
    cli();
    __asm__ __volatile__("jmp 0");
}

/* The clock counts on without dividing: a division per millisecond would
   cost the simulator more than the rest of the wait. */
void _wait_1ms(void)
{
    static unsigned int ms_of_second;
    host_clock_ms++;
    stall = 0;
    timer++;
    if (++ms_of_second == 1000) {
        ms_of_second = 0;
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                if (++hour == 24)
                    hour = 0;
            }
        }
    }
    if (host_clock_ms > host_time_limit_ms)
        finish("time");
    reset_if_due();
}

/* Between two statements: what a statement wrote is one record line, RANDOM
   moves on, and due events run. */
void _EIDI(void)
{
    take_device_reports();
    if (open.kind == OPEN_DEBUG)
        close_open();
    random = (unsigned int)(random * 25173U + 13849U);
    if (++stall > STALL_STEPS)
        finish("steps");
    run_due_events();
}

/* ---- serial ---- */

/* A SEROUT statement's record line holds what the peer on its pin read
   between its start and its end: the host layer sees both calls, and the
   run-time's routines run. */
void __real__SER_OUT_BEGIN(unsigned char pin, unsigned int baud);
void __real__SER_OUT_END(unsigned char pin);

void __wrap__SER_OUT_BEGIN(unsigned char pin, unsigned int baud)
{
    take_device_reports();
    begin(OPEN_SERIAL, pin);
    serial_rate = baud;
    __real__SER_OUT_BEGIN(pin, baud);
}

/* The end leaves the statement's pin idle: another pin would leave it low. */
void __wrap__SER_OUT_END(unsigned char pin)
{
    unsigned char statement_pin = _serial_pin;
    __real__SER_OUT_END(pin);
    take_device_reports();
    if (open.kind == OPEN_SERIAL)
        close_open();
    if (pin != statement_pin) {
        add_text("serial ");
        add_number(statement_pin);
        add_text(": the statement ends on pin ");
        add_number(pin);
        fault_line();
    }
}

/* The peer on the pin sends once the chip has watched the line for a few
   reads (standins/pinboard/serial_peer.h). True when its start bit came
   within `ms` milliseconds of the board's clock; `forever`: it may take the
   rest of the run. */
static unsigned char start_bit_within(unsigned int ms, unsigned char forever)
{
    unsigned char look;
    for (;;) {
        for (look = 0; look < 4; look++)
            if (!((_serial_port >> _serial_pin) & 1))
                return 1;
        if (!ms && !forever)
            return 0;
        close_open();
        _wait_1ms();
        if (ms)
            ms--;
    }
}

int _SER_IN_TIMED_OUT(unsigned int ms)
{
    _serial_timeout = ms;
    return !start_bit_within(ms, 0);
}

/* SERIN's bytes are read by the run-time's routine from the start bit on,
   which the host layer waits for on the board's clock. */
void __real__SER_IN_BYTE(void *item);

void __wrap__SER_IN_BYTE(void *item)
{
    start_bit_within(0, 1);
    __real__SER_IN_BYTE(item);
}

/* ---- the data memory ---- */

/* PEEK and POKE run the run-time's routines on the board's data memory, which
   lies in the chip's data space where the chip's registers and the program's
   variables do not; each byte a POKE writes is a record line. */
unsigned int __real__PEEK(unsigned int address, unsigned char size);
void __real__POKE(unsigned int address, unsigned int value, unsigned char size);

static unsigned char *data_byte(unsigned int address)
{
    return &kept.data_memory[address % DATA_MEMORY_BYTES];
}

unsigned int __wrap__PEEK(unsigned int address, unsigned char size)
{
    return __real__PEEK((unsigned int)data_byte(address), size);
}

void __wrap__POKE(unsigned int address, unsigned int value, unsigned char size)
{
    unsigned char i;
    __real__POKE((unsigned int)data_byte(address), value, size);
    take_device_reports();
    close_open();
    for (i = 0; i < (size == 2 ? 2 : 1); i++) {
        add_text("poke ");
        add_number((unsigned int)(address + i));
        add_text(": ");
        add_number(data_byte(address)[i]);
        send_line();
    }
}

/* ---- the start ---- */

/* Main has ended: the board waits for its events and resets (the final C
   file's "jmp $" after Main's body), and the run ends when none is left. */
void _host_main_ended(void)
{
    for (;;) {
        unsigned char event = kept.next_event < host_event_count;
        unsigned char reset = kept.next_reset < host_reset_count;
        unsigned long due;
        if (!event && !reset)
            break;
        due = event ? host_events[kept.next_event].ms : host_resets[kept.next_reset];
        if (reset && host_resets[kept.next_reset] < due)
            due = host_resets[kept.next_reset];
        while (host_clock_ms < due)
            _wait_1ms();
        reset_if_due();
        run_due_events();
    }
    finish("end");
}

/* The board's reset entry (master_os.c). */
void Master_OS(void);

int main(void)
{
    unsigned int i;
    UCSR0B = (1 << TXEN0);
    /* The board's timer: timer 1 at an eighth of the clock. */
    TCCR1B = (1 << CS11);
    if (kept.started != STARTED) {
        /* The first start. */
        unsigned char *k = (unsigned char *)&kept;
        for (i = 0; i < sizeof kept; i++)
            k[i] = 0;
        host_clock_ms = 0;
        kept.started = STARTED;
    }
    for (i = 0; i < 3; i++)
        first_port[i] = *ports[i];
    Master_OS();
    _user_main();
    _host_main_ended();
    return 0;
}
