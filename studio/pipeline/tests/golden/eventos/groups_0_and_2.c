#include <_Header16.H>

unsigned char hits;
#pragma eventfunc __M1E_1_A;
#pragma eventfunc __M1E_1_C;


#define _FREQOUT _SOUND

void _event_os()
{
#asm
// ------------------------------------------------------------------
	ORG 0000H
	DW 00800H
// ------------------------------------------------------------------
	ORG 0020H
	JMP __user_main
// ------------------------------------------------------------------
	ORG 0021H
	ADDM A,[06H]
	jmp _M1E1

#endasm
}

void __M1E_1_A();
void __M1E_1_C();

//------------------------------------------------------------------
// The following "user_main" is user's program and event's frame
//------------------------------------------------------------------

void _user_main()
{
    do {
    _EIDI(); } while(1);

#asm
jmp $
#endasm
_PAUSE(1);

}

//------------------------------------------------------------------
//  Event Function
//------------------------------------------------------------------

void _event__M1E1()
{
#asm
_M1E1:
	SZ [28H].0
	CALL ___M1E_1_A

	SZ [28H].1
	NOP

	SZ [28H].2
	CALL ___M1E_1_C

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

void __M1E_1_A()
{
    _EIDI(); hits+=1;
}


void __M1E_1_C()
{
    _EIDI(); hits=0;
}




//------------------------------------------------------------------
//  User define Function
//------------------------------------------------------------------

