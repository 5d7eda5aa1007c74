// SPDX-License-Identifier: MIT
// The system services the core asks for, on Windows, over the Win32 API
// alone: no C runtime file or stream functions, whose text mode would end a
// file at its first 0x1A and turn every LF written into CR LF.  The DOS
// text rules are the core's own.
#ifndef TAZBEL_WINDOWS_PLATFORM_HPP
#define TAZBEL_WINDOWS_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel {

class windows_platform : public platform {
public:
    // The name in UTF-8, opened by its UTF-16 form: a path in any language.
    bool open_data(const char* name) override;
    // Standard input as the data file, read like any other.
    bool open_standard_input();
    long read_data(unsigned char* buffer, size_t size) override;
    bool write_output(const char* bytes, size_t count) override;
    bool write_error(const char* bytes, size_t count) override;
    const char* error_text() override;
    uint32_t calendar_time() override;
    uint16_t process_number() override;

protected:
    // ReadFile and WriteFile on a handle: false on an error, whose code
    // GetLastError gives.  The data and the output pass through them, so
    // that a test can answer in the system's place.
    virtual bool read_file(void* handle, void* buffer, unsigned long wanted, unsigned long& count);
    virtual bool write_file(
        void* handle, const void* bytes, unsigned long wanted, unsigned long& written);

private:
    bool write_all(unsigned long standard_handle, const char* bytes, size_t count);

    void* data = nullptr;
    unsigned long failure = 0;
    // FormatMessageA's text for failure.  A system message is a sentence
    // or two; one that does not fit is shown by its number.
    char reason[256] = {};
};

} // namespace tazbel

#endif
