/* Strings (zero-terminated, sizes include the terminator) and arrays. */
#include <_Header16.H>

void _COPY_S(const unsigned char *from, unsigned char *to, unsigned int size)
{
    if (size == 0)
        return;
    while (--size && *from)
        *to++ = *from++;
    *to = 0;
}

void _COPY_A(const void *from, void *to, unsigned int size)
{
    const unsigned char *f = (const unsigned char *)from;
    unsigned char *t = (unsigned char *)to;
    while (size--)
        *t++ = *f++;
}

void _CONCATE(unsigned char *to, const unsigned char *from, unsigned int size)
{
    while (size && *to) {
        to++;
        size--;
    }
    _COPY_S(from, to, size);
}

unsigned char _COMPARE(const unsigned char *a, const unsigned char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}
