#include <_Header16.H>



#define _FREQOUT _SOUND

void _event_os()
{
#asm
// ------------------------------------------------------------------
	ORG 0000H
	DW 00800H
	DW 01002H
	DW 0200cH
// ------------------------------------------------------------------
	ORG 0020H
	JMP __user_main
// ------------------------------------------------------------------
	ORG 0021H
	ADDM A,[06H]
	jmp 0007H
	jmp 0007H
	jmp _M2E1
	jmp 0007H
	jmp 0007H
	jmp 0007H
	jmp 0007H
	jmp 0007H
	jmp 0007H
	jmp _M2E8
	jmp 0007H
	jmp 0007H

#endasm
}

void __M2E_1_A();
void __M2E_8_B();

//------------------------------------------------------------------
// The following "user_main" is user's program and event's frame
//------------------------------------------------------------------

void _user_main()
{

#asm
jmp $
#endasm
_PAUSE(1);

}

//------------------------------------------------------------------
//  Event Function
//------------------------------------------------------------------

void _event__M2E1()
{
#asm
_M2E1:
	SZ [28H].0
	CALL ___M2E_1_A

	SZ [28H].1
	NOP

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

void _event__M2E8()
{
#asm
_M2E8:
	SZ [28H].0
	NOP

	SZ [28H].1
	CALL ___M2E_8_B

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

void __M2E_1_A()
{
}


void __M2E_8_B()
{
}




//------------------------------------------------------------------
//  User define Function
//------------------------------------------------------------------

