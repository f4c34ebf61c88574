int g;
void __M1E_1_A()
{
}
void main()
{
#asm
 nop
#endasm
}
