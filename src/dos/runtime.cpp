// SPDX-License-Identifier: MIT
// What the compiler may call on its own in a freestanding build: the
// memory functions (for copies and clears it does not inline) and the
// handler for a call through an unset virtual function.
#include <stddef.h>

extern "C" {

void* memset(void* to, int byte, size_t count)
{
    auto* bytes = static_cast<unsigned char*>(to);
    while (count-- > 0)
        *bytes++ = static_cast<unsigned char>(byte);
    return to;
}

void* memcpy(void* to, const void* from, size_t count)
{
    auto* target = static_cast<unsigned char*>(to);
    const auto* source = static_cast<const unsigned char*>(from);
    while (count-- > 0)
        *target++ = *source++;
    return to;
}

void* memmove(void* to, const void* from, size_t count)
{
    auto* target = static_cast<unsigned char*>(to);
    const auto* source = static_cast<const unsigned char*>(from);
    if (target <= source)
        return memcpy(to, from, count);
    while (count-- > 0)
        target[count] = source[count];
    return to;
}

int memcmp(const void* left, const void* right, size_t count)
{
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
    return 0;
}

// Cannot happen in a correct program; end it with a status that says so.
void __cxa_pure_virtual()
{
    constexpr unsigned short exit_with_status_255 = 0x4CFF;
    asm volatile("int $0x21" : : "a"(exit_with_status_255));
    __builtin_unreachable();
}

} // extern "C"
