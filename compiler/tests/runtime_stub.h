/* For a host C compiler's syntax check of the compiler's output: the shipped
   target header, and the module functions for the ids the tests use. */
#ifndef BRISBC_RUNTIME_STUB_H
#define BRISBC_RUNTIME_STUB_H

/* The run-time routines and System variables: the shipped target header. */
#include "_Header16.H"

/* The functions of the shipped module definitions for a module id; the
   arguments vary with the marker words the templates insert. */
#define BRISBC_SERVO16_MODULE(id)            \
  void _M##id##_SetPosition();               \
  unsigned int _M##id##_GetPosition();       \
  void _M##id##_Move();                      \
  void _M##id##_SetSpeed();                  \
  unsigned char _M##id##_IsMoving();         \
  int _M##id##_GetLoad();                    \
  float _M##id##_GetAngle();                 \
  void _M##id##_Release();                   \
  void _M##id##_Stop();
#define BRISBC_LCD_MODULE(id)                \
  void _M##id##_Clear();                     \
  void _M##id##_Locate();                    \
  void _M##id##_Print();                     \
  void _M##id##_PrintNum();                  \
  void _M##id##_PrintFloat();                \
  void _M##id##_DrawBitmap();                \
  void _M##id##_Backlight();                 \
  void _M##id##_SetFont();                   \
  unsigned char _M##id##_GetKey();           \
  void _M##id##_ShowChar();                  \
  void _M##id##_Show8B();                    \
  void _M##id##_ShowUnsigned();              \
  void _M##id##_ShowSigned();                \
  void _M##id##_ShowReal();                  \
  void _M##id##_ShowHex();                   \
  void _M##id##_ShowBin();                   \
  void _M##id##_ShowLeft();                  \
  void _M##id##_ShowRight();                 \
  void _M##id##_ShowUnsignedLeft();          \
  void _M##id##_ShowUnsignedRight();
/* The ids the example programs give their modules. */
BRISBC_LCD_MODULE(1)
BRISBC_SERVO16_MODULE(3)

#endif
