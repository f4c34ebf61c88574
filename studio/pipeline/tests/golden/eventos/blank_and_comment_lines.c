#include <_Header16.H>

enum {
    red,
    green
};
#define limit 10
unsigned char y;
#if 0
#else
#endif
#pragma eventfunc __M5E_1_B;

unsigned int twice(unsigned int v);

#define _FREQOUT _SOUND

void _event_os()
{
#asm
// ------------------------------------------------------------------
	ORG 0000H
	DW 02800H
// ------------------------------------------------------------------
	ORG 0020H
	JMP __user_main
// ------------------------------------------------------------------
	ORG 0021H
	ADDM A,[06H]
	jmp _M5E1

#endasm
}

void __M5E_1_B();

//------------------------------------------------------------------
// The following "user_main" is user's program and event's frame
//------------------------------------------------------------------

void _user_main()
{
    // a comment with a brace }
    if(y){
        y=twice(y);
    }

#asm
jmp $
#endasm
_PAUSE(1);

}

//------------------------------------------------------------------
//  Event Function
//------------------------------------------------------------------

void _event__M5E1()
{
#asm
_M5E1:
	SZ [28H].0
	NOP

	SZ [28H].1
	CALL ___M5E_1_B

	SZ [28H].2
	NOP

	SZ [28H].3
	NOP

	SZ [28H].4
	NOP

	SZ [28H].5
	NOP

	SZ [28H].6
	NOP

	SZ [28H].7
	NOP

	jmp 0007H

#endasm
}

void __M5E_1_B()
{
    // kept

    y=0;
}




//------------------------------------------------------------------
//  User define Function
//------------------------------------------------------------------

unsigned int twice(unsigned int v) {

    return v*2;
}
