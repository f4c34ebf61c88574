/* _Header16.H: the target's run-time routines, as the BrisBASIC compiler's C
 * and the event OS call them. Every routine declared here is defined by the
 * core run-time library (~Temp.a in the core archives Lib/KSM*.cor).
 *
 * Sizes on the target: char 8 bits, int 16 bits, long 32 bits, float 32 bits.
 */
#ifndef BRIS_HEADER16_H
#define BRIS_HEADER16_H

/* Start-up and event OS. */
void Master_OS(void);          /* reset entry: clears RAM, starts the event OS */
void _event_os(void);          /* written by the IDE around each program */
void _user_main(void);         /* the program's main, wrapped by the IDE */

/* Interrupt window between two statements. */
void _EIDI(void);

/* Time and sound. */
void _DELAY(unsigned int ms);
void _PAUSE(unsigned int ms);
void _BEEP(unsigned int frequency);
void _BEEP_TIME(unsigned int ms);
#define _FREQOUT _SOUND
void _SOUND(unsigned int frequency, unsigned int ms);

/* System variables, as brisbc names them (lower case). */
extern volatile unsigned int timer;
extern volatile unsigned char second;
extern volatile unsigned char minute;
extern volatile unsigned char hour;
extern volatile unsigned char porta;
extern volatile unsigned char portb;
extern volatile unsigned char portc;
extern unsigned int random;

/* System functions. */
int _ABS(int n);
void _RANDOMIZE(unsigned int seed);
unsigned int _ADC_READ(unsigned char channel);

/* Data memory by address (PEEK/POKE) and the persistent variables. */
unsigned int _PEEK(unsigned int address, unsigned char size);
void _POKE(unsigned int address, unsigned int value, unsigned char size);
unsigned char _PEEKBYTE(unsigned int address);
unsigned int _PEEKWORD(unsigned int address);
unsigned long _PEEKDWORD(unsigned int address);
float _PEEKFLOAT(unsigned int address);
void _POKEBYTE(unsigned int address, unsigned char value);
void _POKEWORD(unsigned int address, unsigned int value);
void _POKEDWORD(unsigned int address, unsigned long value);
void _POKEFLOAT(unsigned int address, float value);

/* Floating point. */
float _ADD(float a, float b);
float _SUB(float a, float b);
float _MUL(float a, float b);
float _DIV(float a, float b);
float _NEGATE(float a);
unsigned char _FEQ(float a, float b);
unsigned char _FNE(float a, float b);
unsigned char _FLT(float a, float b);
unsigned char _FLE(float a, float b);
unsigned char _FGT(float a, float b);
unsigned char _FGE(float a, float b);
unsigned char _FORLOOP(float counter, float end, float step);

/* Strings and arrays (sizes in bytes, terminating zero included). */
void _COPY_S(const unsigned char *from, unsigned char *to, unsigned int size);
void _COPY_A(const void *from, void *to, unsigned int size);
void _CONCATE(unsigned char *to, const unsigned char *from, unsigned int size);
unsigned char _COMPARE(const unsigned char *a, const unsigned char *b);

/* Debug channel to the IDE's terminal. */
void _DEBUG_ID(unsigned char id);
void _DEBUG_OUT(const void *data, unsigned int size);
void _DEBUG_IN(void *data);

/* I2C bus. _I2C_READ_VALUE takes either a variable and its size or one
 * character to match, so it is declared without a parameter list. */
void _I2C_START(unsigned char pin);
void _I2C_STOP(unsigned char pin);
void _I2C_SEND_ADDR(unsigned char address, unsigned char flag);
void _I2C_SEND_ACK(void);
void _I2C_SEND_NO_ACK(void);
void _I2C_INTERN_SEND_ACK(void);
void _I2C_INTERN_SEND_NO_ACK(void);
void _I2C_WRITE_BYTE(unsigned char value);
void _I2C_WRITE_VALUE(unsigned long value);
void _I2C_WRITE_STRING(const unsigned char *text, unsigned int length);
void _I2C_WRITE_ARRAY(const void *data, unsigned int length);
void _I2C_WRITE_REPEAT(unsigned char value, unsigned int count);
void _I2C_READ_BYTE(unsigned char *value);
void _I2C_READ_VALUE();
void _I2C_READ_STRING(unsigned char *text, unsigned int length, unsigned int start, unsigned int step);
void _I2C_READ_ARRAY(void *data, unsigned int length, unsigned int start, unsigned int step);
void _I2C_SKIP(unsigned int count);

/* Serial pins. The time-out names the label to go to, so it is declared
 * without a parameter list. */
void _SER_OUT_BEGIN(unsigned char pin, unsigned char baud);
void _SER_OUT_END(unsigned char pin);
void _SER_OUT_BYTE(unsigned char value);
void _SER_OUT_STRING(const unsigned char *text, unsigned int length);
void _SER_OUT_ARRAY(const void *data, unsigned int length);
void _SER_OUT_REPEAT(unsigned char value, unsigned int count);
void _SER_IN_BEGIN(unsigned char pin, unsigned char baud);
void _SER_IN_END(unsigned char pin);
void _SER_IN_TIMEOUT();
void _SER_IN_BYTE(unsigned char *value);
void _SER_IN_STRING(unsigned char *text, unsigned int length);
void _SER_IN_ARRAY(void *data, unsigned int length);
void _SER_IN_SKIP(unsigned int count);

/* Modules on the module bus. A program's peripheral with id N (0 to 31)
 * calls _M<N>_<routine>; each of those hands its id to the module type's
 * own routine below. */
void _Servo16_SetPosition(unsigned char id, unsigned char channel, unsigned int position);
unsigned int _Servo16_GetPosition(unsigned char id, unsigned char channel);
void _Servo16_Move(unsigned char id, unsigned char channel, unsigned int position, unsigned char type,
                   unsigned int time);
void _Servo16_SetSpeed(unsigned char id, unsigned char channel, unsigned char type, unsigned char speed);
unsigned char _Servo16_IsMoving(unsigned char id, unsigned char channel);
int _Servo16_GetLoad(unsigned char id, unsigned char channel);
float _Servo16_GetAngle(unsigned char id, unsigned char channel);
void _Servo16_Release(unsigned char id, unsigned char channel);
void _Servo16_Stop(unsigned char id);

void _Lcd_Clear(unsigned char id);
void _Lcd_Locate(unsigned char id, unsigned char column, unsigned char row);
void _Lcd_Print(unsigned char id, unsigned char type, const unsigned char *text);
void _Lcd_PrintNum(unsigned char id, unsigned char type, int value);
void _Lcd_PrintFloat(unsigned char id, unsigned char type, float value);
void _Lcd_DrawBitmap(unsigned char id, unsigned char x, unsigned char y, unsigned char type,
                     const unsigned char *bitmap);
void _Lcd_Backlight(unsigned char id, unsigned char on);
void _Lcd_SetFont(unsigned char id, unsigned char font);
unsigned char _Lcd_GetKey(unsigned char id);
void _Lcd_ShowChar(unsigned char id, unsigned char c);
void _Lcd_Show8B(unsigned char id, unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,
                 unsigned char b5, unsigned char b6, unsigned char b7, unsigned char b8);
void _Lcd_ShowUnsigned(unsigned char id, unsigned long value);
void _Lcd_ShowSigned(unsigned char id, long value);
void _Lcd_ShowReal(unsigned char id, float value, unsigned char decimals);
void _Lcd_ShowHex(unsigned char id, unsigned long value, unsigned char digits);
void _Lcd_ShowBin(unsigned char id, unsigned long value, unsigned char digits);
void _Lcd_ShowLeft(unsigned char id, long value, unsigned char width);
void _Lcd_ShowRight(unsigned char id, long value, unsigned char width);

#define _BRIS_SERVO16_ROUTINES(N)                                                                   \
  void _M##N##_SetPosition(unsigned char channel, unsigned int position);                          \
  unsigned int _M##N##_GetPosition(unsigned char channel);                                          \
  void _M##N##_Move(unsigned char channel, unsigned int position, unsigned char type, unsigned int time); \
  void _M##N##_SetSpeed(unsigned char channel, unsigned char type, unsigned char speed);           \
  unsigned char _M##N##_IsMoving(unsigned char channel);                                            \
  int _M##N##_GetLoad(unsigned char channel);                                                       \
  float _M##N##_GetAngle(unsigned char channel);                                                    \
  void _M##N##_Release(unsigned char channel);                                                      \
  void _M##N##_Stop(void);

#define _BRIS_LCD_ROUTINES(N)                                                                       \
  void _M##N##_Clear(void);                                                                         \
  void _M##N##_Locate(unsigned char column, unsigned char row);                                    \
  void _M##N##_Print(unsigned char type, const unsigned char *text);                               \
  void _M##N##_PrintNum(unsigned char type, int value);                                            \
  void _M##N##_PrintFloat(unsigned char type, float value);                                        \
  void _M##N##_DrawBitmap(unsigned char x, unsigned char y, unsigned char type, const unsigned char *bitmap); \
  void _M##N##_Backlight(unsigned char on);                                                         \
  void _M##N##_SetFont(unsigned char font);                                                         \
  unsigned char _M##N##_GetKey(void);                                                               \
  void _M##N##_ShowChar(unsigned char c);                                                           \
  void _M##N##_Show8B(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,      \
                      unsigned char b5, unsigned char b6, unsigned char b7, unsigned char b8);     \
  void _M##N##_ShowUnsigned(unsigned long value);                                                   \
  void _M##N##_ShowSigned(long value);                                                              \
  void _M##N##_ShowReal(float value, unsigned char decimals);                                       \
  void _M##N##_ShowHex(unsigned long value, unsigned char digits);                                  \
  void _M##N##_ShowBin(unsigned long value, unsigned char digits);                                  \
  void _M##N##_ShowLeft(long value, unsigned char width);                                           \
  void _M##N##_ShowRight(long value, unsigned char width);

#define _BRIS_MODULE_ROUTINES(N) _BRIS_SERVO16_ROUTINES(N) _BRIS_LCD_ROUTINES(N)
_BRIS_MODULE_ROUTINES(0)  _BRIS_MODULE_ROUTINES(1)  _BRIS_MODULE_ROUTINES(2)  _BRIS_MODULE_ROUTINES(3)
_BRIS_MODULE_ROUTINES(4)  _BRIS_MODULE_ROUTINES(5)  _BRIS_MODULE_ROUTINES(6)  _BRIS_MODULE_ROUTINES(7)
_BRIS_MODULE_ROUTINES(8)  _BRIS_MODULE_ROUTINES(9)  _BRIS_MODULE_ROUTINES(10) _BRIS_MODULE_ROUTINES(11)
_BRIS_MODULE_ROUTINES(12) _BRIS_MODULE_ROUTINES(13) _BRIS_MODULE_ROUTINES(14) _BRIS_MODULE_ROUTINES(15)
_BRIS_MODULE_ROUTINES(16) _BRIS_MODULE_ROUTINES(17) _BRIS_MODULE_ROUTINES(18) _BRIS_MODULE_ROUTINES(19)
_BRIS_MODULE_ROUTINES(20) _BRIS_MODULE_ROUTINES(21) _BRIS_MODULE_ROUTINES(22) _BRIS_MODULE_ROUTINES(23)
_BRIS_MODULE_ROUTINES(24) _BRIS_MODULE_ROUTINES(25) _BRIS_MODULE_ROUTINES(26) _BRIS_MODULE_ROUTINES(27)
_BRIS_MODULE_ROUTINES(28) _BRIS_MODULE_ROUTINES(29) _BRIS_MODULE_ROUTINES(30) _BRIS_MODULE_ROUTINES(31)

#endif
