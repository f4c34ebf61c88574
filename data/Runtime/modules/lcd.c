/* The Lcd module: a text display of 4 rows and 20 columns with keys. */
#include <_Header16.H>

void _bus_begin(unsigned char id, unsigned char command);
void _bus_put(unsigned char b);
void _bus_put_word(unsigned int w);
void _bus_put_long(unsigned long v);
void _bus_send(void);
unsigned char _bus_get(void);

/* Each command here goes out as one four-byte frame: the module id, the command, then the two
   argument bytes, with 0 in any argument the command does not use. */
static void _lcd_command(unsigned char id, unsigned char command, unsigned char a, unsigned char b)
{
    _bus_begin(id, command);
    _bus_put(a);
    _bus_put(b);
    _bus_send();
}

void _Lcd_Clear(unsigned char id) { _lcd_command(id, 0x01, 0, 0); }
void _Lcd_Locate(unsigned char id, unsigned char column, unsigned char row) { _lcd_command(id, 0x02, column, row); }
void _Lcd_Backlight(unsigned char id, unsigned char on) { _lcd_command(id, 0x03, on, 0); }
void _Lcd_SetFont(unsigned char id, unsigned char font) { _lcd_command(id, 0x04, font, 0); }
void _Lcd_ShowChar(unsigned char id, unsigned char c) { _lcd_command(id, 0x05, c, 0); }

/* `type` is not used. Each character goes out as its own 0x05 frame, so a text of n characters
   costs n bus frames, and the loop ends at the terminating zero. */
void _Lcd_Print(unsigned char id, unsigned char type, const unsigned char *text)
{
    while (*text)
        _Lcd_ShowChar(id, *text++);
}

/* Digits of value in base: as many as it needs when digits is 0, else exactly
 * that many, the lowest ones (the width of the value's type). */
static void _lcd_number(unsigned char id, unsigned long value, unsigned char base, unsigned char digits)
{
    /* 33 places hold a 32-bit value in base 2. Digits are stored lowest first and shown in
       reverse: 255 in base 16 with digits 0 gives 'F', 'F' and then stops; with digits 4 it gives
       "00FF". */
    unsigned char text[33];
    unsigned char n = 0;
    /* The do-while makes a value of 0 show as "0" rather than nothing. */
    do {
        unsigned char d = (unsigned char)(value % base);
        text[n++] = (unsigned char)(d < 10 ? '0' + d : 'A' + d - 10);
        value /= base;
    } while ((digits ? n < digits : value != 0) && n < sizeof(text));
    while (n)
        _Lcd_ShowChar(id, text[--n]);
}

void _Lcd_ShowUnsigned(unsigned char id, unsigned long value) { _lcd_number(id, value, 10, 0); }

void _Lcd_ShowSigned(unsigned char id, long value)
{
    if (value < 0) {
        _Lcd_ShowChar(id, '-');
        /* 0UL minus the value, taken unsigned, gives the magnitude even for the most negative
           long, where negating the long itself would overflow. */
        _lcd_number(id, 0UL - (unsigned long)value, 10, 0);
    } else {
        _lcd_number(id, (unsigned long)value, 10, 0);
    }
}

void _Lcd_ShowHex(unsigned char id, unsigned long value, unsigned char digits) { _lcd_number(id, value, 16, digits); }
void _Lcd_ShowBin(unsigned char id, unsigned long value, unsigned char digits) { _lcd_number(id, value, 2, digits); }

/* A real number rounded to its decimals, with its sign. */
void _Lcd_ShowReal(unsigned char id, float value, unsigned char decimals)
{
    float half = 0.5f;
    unsigned long whole;
    unsigned char i;
    if (value < 0) {
        _Lcd_ShowChar(id, '-');
        value = -value;
    }
    /* half becomes 0.5 divided by 10 once per decimal. With decimals 2 it is 0.005, so 3.14159
       becomes 3.14659 and shows "3.14", and 2.996 becomes 3.001 and shows "3.00". */
    for (i = 0; i < decimals; i++)
        half = half / 10;
    value = value + half;
    whole = (unsigned long)value;
    _lcd_number(id, whole, 10, 0);
    if (decimals) {
        _Lcd_ShowChar(id, '.');
        value = value - (float)whole;
        while (decimals--) {
            unsigned char d;
            value = value * 10;
            d = (unsigned char)value;
            /* This keeps the character shown a digit if value times 10 reaches 10. */
            if (d > 9)
                d = 9;
            _Lcd_ShowChar(id, (unsigned char)('0' + d));
            value = value - (float)d;
        }
    }
}

void _Lcd_ShowLeft(unsigned char id, long value, unsigned char width)
{
    /* The 0x06 frame carries the width ahead of the number, and the digits then follow as ordinary
       0x05 character frames; the right-aligned forms do the same with 0x07. */
    _lcd_command(id, 0x06, width, 0);
    _Lcd_ShowSigned(id, value);
}

void _Lcd_ShowRight(unsigned char id, long value, unsigned char width)
{
    _lcd_command(id, 0x07, width, 0);
    _Lcd_ShowSigned(id, value);
}

/* A DWord past the largest long keeps its value. */
void _Lcd_ShowUnsignedLeft(unsigned char id, unsigned long value, unsigned char width)
{
    _lcd_command(id, 0x06, width, 0);
    _Lcd_ShowUnsigned(id, value);
}

void _Lcd_ShowUnsignedRight(unsigned char id, unsigned long value, unsigned char width)
{
    _lcd_command(id, 0x07, width, 0);
    _Lcd_ShowUnsigned(id, value);
}

/* type: the call's type code, whose low four bits name the value's own type
 * (0 byte, 1 short, 2 word, 3 integer, 4 dword, 5 long). */
void _Lcd_PrintNum(unsigned char id, unsigned char type, long value)
{
    /* Codes 0, 2 and 4 show unsigned, and every other low nibble shows signed. A DWord passed as a
       long gets its value back through the cast to unsigned long. */
    switch (type & 0x0F) {
    case 0:
    case 2:
    case 4:
        _Lcd_ShowUnsigned(id, (unsigned long)value);
        break;
    default:
        _Lcd_ShowSigned(id, value);
    }
}
/* `type` is not used, and a Float always shows with two decimals. */
void _Lcd_PrintFloat(unsigned char id, unsigned char type, float value) { _Lcd_ShowReal(id, value, 2); }

void _Lcd_DrawBitmap(unsigned char id, unsigned char x, unsigned char y, unsigned char type,
                     const unsigned char *bitmap)
{
    unsigned char i;
    /* One 0x08 frame sets the place, then eight 0x09 frames each carry one byte, so `bitmap` must
       hold at least eight bytes. */
    _lcd_command(id, 0x08, x, y);
    for (i = 0; i < 8; i++)
        _lcd_command(id, 0x09, bitmap[i], 0);
}

void _Lcd_Show8B(unsigned char id, unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,
                 unsigned char b5, unsigned char b6, unsigned char b7, unsigned char b8)
{
    /* This is a single frame of ten bytes (id, 0x0A, b1 to b8), which fits the bus's 12-byte
       frame. */
    _bus_begin(id, 0x0A);
    _bus_put(b1);
    _bus_put(b2);
    _bus_put(b3);
    _bus_put(b4);
    _bus_put(b5);
    _bus_put(b6);
    _bus_put(b7);
    _bus_put(b8);
    _bus_send();
}

unsigned char _Lcd_GetKey(unsigned char id)
{
    /* The query frame carries only the id and the command. The key is the next byte read from the
       bus, which is 255 when no module answers. */
    _bus_begin(id, 0x0B);
    _bus_send();
    return _bus_get();
}
