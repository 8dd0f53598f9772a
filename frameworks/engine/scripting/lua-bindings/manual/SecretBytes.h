#pragma once

#include <cstddef>
#include <memory>

namespace tesmo
{

// An owned copy of secret bytes (the script key and sign) that is wiped before its memory
// goes back to the allocator. Never logged.
class SecretBytes
{
public:
    SecretBytes() = default;
    ~SecretBytes() { wipe(); }

    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // Replaces the bytes with a copy; null or a length of 0 leaves it empty.
    void assign(const unsigned char* bytes, size_t length);
    // Overwrites the bytes with zeros and frees them.
    void wipe();

    const unsigned char* data() const { return _bytes.get(); }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

private:
    std::unique_ptr<unsigned char[]> _bytes;
    size_t _size = 0;
};

} // namespace tesmo
