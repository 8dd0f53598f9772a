/*
 * Puts functions of its own between the WebSocket library and its two read calls by rewriting the
 * library's import slots in memory. install walks the loaded objects to the one holding the given
 * address, where ImportRedirect finds the slots through the relocation tables, swaps them and
 * hands back the old pointers. From then on each read runs the real function, and handOn shows the
 * bytes to the current thread's Scope. install must finish before the library reads from any
 * connection.
 */
#include "network/WebSocketReadTap.h"

#include <link.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace tesmo::network
{

namespace
{

using RecvFunction = ssize_t (*)(int, void*, size_t, int);
using SslReadFunction = int (*)(void*, void*, int);

// Written during install and read without a lock by the tapped functions.
RecvFunction realRecv = nullptr;
SslReadFunction realSslRead = nullptr;
std::atomic<bool> installed{false};

// The innermost Scope of this thread; null means that reads pass through untouched.
thread_local WebSocketReadTap::Scope* threadScope = nullptr;

// A relocation packs symbol index and type into one number, split differently in 32-bit and 64-bit
// ELF.
ElfW(Xword) relocatedSymbol(ElfW(Xword) info)
{
#if __SIZEOF_POINTER__ == 8
    return ELF64_R_SYM(info);
#else
    return ELF32_R_SYM(info);
#endif
}

bool contains(const dl_phdr_info& object, const void* address)
{
    const auto at = reinterpret_cast<ElfW(Addr)>(address);
    for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        // Segment addresses are relative to where the object was loaded, so the load base is
        // added. The end is exclusive.
        const ElfW(Addr) start = object.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && at >= start && at < start + segment.p_memsz)
            return true;
    }
    return false;
}

// Points each reference of the image to one of the named imports at its replacement, keeping
// what it pointed at; the number changed.
class ImportRedirect
{
public:
    explicit ImportRedirect(const dl_phdr_info& object) : _object(object)
    {
        for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i)
        {
            const ElfW(Phdr)& segment = object.dlpi_phdr[i];
            if (segment.p_type == PT_DYNAMIC)
                _dynamic = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + segment.p_vaddr);
            else if (segment.p_type == PT_GNU_RELRO)
            {
                // The loader makes this range read-only after relocating; write needs it to know
                // which pages to protect again.
                _relroStart = object.dlpi_addr + segment.p_vaddr;
                _relroEnd = _relroStart + segment.p_memsz;
            }
        }
    }

    int redirect(const char* name, void* replacement, void** original)
    {
        if (_dynamic == nullptr)
            return 0;
        ElfW(Addr) symbols = 0, strings = 0, pltRelocations = 0, relocations = 0;
        ElfW(Xword) pltBytes = 0, relocationBytes = 0, pltKind = 0;
        // The dynamic table carries no count; a DT_NULL entry ends it.
        for (const ElfW(Dyn)* entry = _dynamic; entry->d_tag != DT_NULL; ++entry)
        {
            switch (entry->d_tag)
            {
            case DT_SYMTAB:
                symbols = address(entry->d_un.d_ptr);
                break;
            case DT_STRTAB:
                strings = address(entry->d_un.d_ptr);
                break;
            case DT_JMPREL:
                pltRelocations = address(entry->d_un.d_ptr);
                break;
            case DT_PLTRELSZ:
                pltBytes = entry->d_un.d_val;
                break;
            case DT_PLTREL:
                pltKind = entry->d_un.d_val;
                break;
            case DT_RELA:
                relocations = address(entry->d_un.d_ptr);
                break;
            case DT_RELASZ:
                relocationBytes = entry->d_un.d_val;
                break;
            default:
                break;
            }
        }
        if (symbols == 0 || strings == 0)
            return 0;
        int changed = 0;
        // DT_JMPREL may hold entries with or without an addend, and DT_PLTREL says which. Only the
        // form with an addend has the size redirectIn steps by.
        if (pltKind == DT_RELA)
            changed += redirectIn(pltRelocations, pltBytes, symbols, strings, name, replacement, original);
        // An import can also be reached through a slot outside the PLT table, such as when its
        // address is taken, so the general table is searched as well.
        changed += redirectIn(relocations, relocationBytes, symbols, strings, name, replacement, original);
        return changed;
    }

private:
    // The loader leaves some entries as offsets in the file and turns others into addresses.
    ElfW(Addr) address(ElfW(Addr) value) const
    {
        // With a load base of 0x7f0000000000, a value of 0x3c8 is below it and becomes
        // 0x7f00000003c8; a value already above the base stays.
        return value < _object.dlpi_addr ? value + _object.dlpi_addr : value;
    }

    int redirectIn(ElfW(Addr) table, ElfW(Xword) bytes, ElfW(Addr) symbols, ElfW(Addr) strings,
                   const char* name, void* replacement, void** original)
    {
        if (table == 0)
            return 0;
        const auto* relocation = reinterpret_cast<const ElfW(Rela)*>(table);
        const size_t count = bytes / sizeof(ElfW(Rela));
        int changed = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const auto index = relocatedSymbol(relocation[i].r_info);
            // Index 0 means the relocation names no symbol, as with one that just adds the load
            // base.
            if (index == 0)
                continue;
            const ElfW(Sym)& symbol = reinterpret_cast<const ElfW(Sym)*>(symbols)[index];
            // SHN_UNDEF marks a symbol the image imports; one it defines itself is left alone even
            // under the same name.
            if (symbol.st_shndx != SHN_UNDEF ||
                std::strcmp(reinterpret_cast<const char*>(strings) + symbol.st_name, name) != 0)
                continue;
            // In a shared object r_offset is relative to the load base as well.
            auto** slot = reinterpret_cast<void**>(_object.dlpi_addr + relocation[i].r_offset);
            // Slots changed before a failure stay changed, so their count is still returned and
            // the caller keeps the original.
            if (!write(slot, replacement, original))
                return changed;
            ++changed;
        }
        return changed;
    }

    // The slot holds the bound function (the library is opened with every reference bound): that
    // one is kept, and the slot's page made read-only again when it was.
    bool write(void** slot, void* replacement, void** original) const
    {
        if (*slot == replacement)
            return true;
        const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto at = reinterpret_cast<uintptr_t>(slot);
        // mprotect wants a page-aligned start: with pages of 4096 bytes, a slot at 0x5018 gives
        // 0x5000.
        void* start = reinterpret_cast<void*>(at & ~(page - 1));
        if (::mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
            return false;
        *original = *slot;
        // Stored in one piece, so a thread calling through the slot meanwhile finds the old
        // pointer or the new one, never a mix.
        __atomic_store_n(slot, replacement, __ATOMIC_RELEASE);
        // A page outside that range was writable before and must stay so, since the library may
        // keep other data in it.
        if (at >= _relroStart && at < _relroEnd)
            ::mprotect(start, page, PROT_READ);
        return true;
    }

    const dl_phdr_info& _object;
    const ElfW(Dyn) * _dynamic = nullptr;
    ElfW(Addr) _relroStart = 0;
    ElfW(Addr) _relroEnd = 0;
};

// What a read of that source on this thread brought, after the thread's reader saw it.
ssize_t handOn(WebSocketReadTap::Source source, void* buffer, ssize_t received)
{
    const WebSocketReadTap::Scope* scope = threadScope;
    // Zero and negative results go back unchanged, because the library reads them as end of stream
    // or error. The source must match too: under a Tls scope, bytes that came through recv are not
    // shown to the reader.
    if (received <= 0 || scope == nullptr || scope->source() != source)
        return received;
    // The reader's count replaces the real one: if 100 bytes came and it returns 40, the library
    // sees a read of 40. A count of 0 looks like the end of the stream.
    return static_cast<ssize_t>(
        scope->handOn(static_cast<const char*>(buffer), static_cast<size_t>(received)));
}

ssize_t tappedRecv(int fd, void* buffer, size_t length, int flags)
{
    // With MSG_PEEK the same bytes come again on the next read, and a reader that counts along
    // would see them twice.
    const ssize_t received = realRecv(fd, buffer, length, flags);
    // A look ahead takes nothing from the stream.
    return (flags & MSG_PEEK) != 0 ? received : handOn(WebSocketReadTap::Source::Plain, buffer, received);
}

// The connection is a plain void pointer, passed on unread, so no TLS header is needed here.
int tappedSslRead(void* connection, void* buffer, int length)
{
    return static_cast<int>(
        handOn(WebSocketReadTap::Source::Tls, buffer, realSslRead(connection, buffer, length)));
}

struct Search
{
    const void* inside;
    bool redirected = false;
};

// Called by dl_iterate_phdr for each loaded object: 0 goes on to the next, and 1 ends the walk
// once the library was found, whatever the outcome.
int redirectIfInside(dl_phdr_info* object, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (!contains(*object, search->inside))
        return 0;
    ImportRedirect imports(*object);
    void* recvOriginal = nullptr;
    void* sslReadOriginal = nullptr;
    const bool plain = imports.redirect("recv", reinterpret_cast<void*>(&tappedRecv), &recvOriginal) > 0;
    // The original is kept even if SSL_read is not found afterwards, because the changed slots
    // already lead to tappedRecv, which needs it.
    if (plain)
        realRecv = reinterpret_cast<RecvFunction>(recvOriginal);
    const bool tls =
        imports.redirect("SSL_read", reinterpret_cast<void*>(&tappedSslRead), &sslReadOriginal) > 0;
    if (tls)
        realSslRead = reinterpret_cast<SslReadFunction>(sslReadOriginal);
    // Success takes both functions; with only one redirected, connections of the other kind would
    // go unseen.
    search->redirected = plain && tls;
    return 1;
}

} // namespace

bool WebSocketReadTap::install(const void* inLibrary)
{
    static std::once_flag once;
    // Only the first call's address counts; later calls get the first outcome. If no object holds
    // the address, `redirected` stays false.
    std::call_once(once,
                   [inLibrary]
                   {
                       Search search{inLibrary};
                       ::dl_iterate_phdr(redirectIfInside, &search);
                       installed.store(search.redirected);
                   });
    return isInstalled();
}

bool WebSocketReadTap::isInstalled()
{
    return installed.load();
}

// The scope that was current is remembered and put back on destruction, so scopes may nest. They
// must end in reverse order and on the thread that made them.
WebSocketReadTap::Scope::Scope(Source source, Reader reader, void* owner)
    : _source(source), _reader(reader), _owner(owner), _outer(threadScope)
{
    threadScope = this;
}

WebSocketReadTap::Scope::~Scope()
{
    threadScope = _outer;
}

} // namespace tesmo::network
