// What every built plug-in library shows the dynamic linker, and two libraries in one process.
#include <generated/BuiltPlugins.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <elf.h>
#include <cstring>

using tarn::test::BuiltPlugin;

namespace
{
    // One symbol a library defines: its name, with the type and binding that ELF packs together in
    // st_info.
    struct DynamicSymbol
    {
        std::string name;
        unsigned char type, binding;
    };

    /** The symbols that a shared library's dynamic symbol table defines (what other code loaded
        into the process can bind to). */
    std::vector<DynamicSymbol> definedDynamicSymbols (const juce::File& library, juce::String& error)
    {
        juce::MemoryBlock file;

        if (! library.loadFileAsData (file))
        {
            error = "cannot read " + library.getFullPathName();
            return {};
        }

        const auto* bytes = static_cast<const char*> (file.getData());
        const auto size = file.getSize();

        // Copies a value out of the file only if all of its bytes lie inside it. Testing offset >
        // size first keeps size - offset from wrapping: with size 100 and an 8-byte value, offset
        // 96 leaves 4 bytes, so the read fails.
        const auto read = [&] (auto& value, size_t offset)
        {
            if (offset > size || size - offset < sizeof (value))
                return false;

            std::memcpy (&value, bytes + offset, sizeof (value));
            return true;
        };

        Elf64_Ehdr header;

        if (! read (header, 0) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        {
            error = "not a 64-bit ELF file";
            return {};
        }

        // Section headers lie e_shentsize bytes apart from e_shoff. An index at or past e_shnum,
        // or a header running past the file's end, gives false.
        const auto section = [&] (size_t index, Elf64_Shdr& s)
        {
            return index < header.e_shnum && read (s, header.e_shoff + index * header.e_shentsize);
        };

        std::vector<DynamicSymbol> symbols;

        for (size_t i = 0; i < header.e_shnum; ++i)
        {
            Elf64_Shdr table, names;

            // A dynamic symbol table's sh_link names the string table its symbols' st_name offsets
            // point into. Tables whose header or string table cannot be read are passed over.
            if (! section (i, table) || table.sh_type != SHT_DYNSYM || ! section (table.sh_link, names))
                continue;

            // Starts at the second entry, because entry 0 of an ELF symbol table is the reserved
            // null symbol.
            for (size_t offset = sizeof (Elf64_Sym); offset + sizeof (Elf64_Sym) <= table.sh_size; offset += sizeof (Elf64_Sym))
            {
                Elf64_Sym symbol;

                // SHN_UNDEF marks symbols the library imports rather than defines. A name offset
                // past the string table's end is skipped.
                if (! read (symbol, table.sh_offset + offset) || symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.sh_size)
                    continue;

                const auto* name = bytes + names.sh_offset + symbol.st_name;
                // strnlen stops at the string table's end, so a name without a terminating zero
                // still ends.
                symbols.push_back ({ std::string (name, strnlen (name, names.sh_size - symbol.st_name)),
                                     (unsigned char) ELF64_ST_TYPE (symbol.st_info), (unsigned char) ELF64_ST_BIND (symbol.st_info) });
            }
        }

        return symbols;
    }

    // Reads the four characters as one big-endian integer and writes it as 8 upper-case hex
    // digits. For example, "ABCD" gives 0x41424344, which is written "41424344".
    juce::String fourCC (const char* code)
    {
        return juce::String::toHexString ((int) juce::ByteOrder::bigEndianInt (code)).toUpperCase().paddedLeft ('0', 8);
    }

    struct Exports : public ::testing::TestWithParam<BuiltPlugin> {};
}

INSTANTIATE_TEST_SUITE_P (Built, Exports, ::testing::ValuesIn (tarn::test::builtPlugins),
                          [] (const auto& test) { return std::string (test.param.code); });

TEST_P (Exports, TheDynamicSymbolTableDefinesVSTPluginMainAlone)
{
    juce::String error;
    const auto symbols = definedDynamicSymbols (juce::File (GetParam().library), error);
    ASSERT_TRUE (error.isEmpty()) << error;

    juce::StringArray names;
    for (auto& s : symbols)
        names.add (s.name);

    // The joined names equal "VSTPluginMain" only when that is the sole defined symbol, which
    // makes symbols[0] below valid. The first 600 characters keep a failure message short.
    ASSERT_EQ (names.joinIntoString (" ").substring (0, 600), "VSTPluginMain") << names.size() << " symbols defined";
    EXPECT_EQ (symbols[0].type, STT_FUNC);
    EXPECT_EQ (symbols[0].binding, STB_GLOBAL);
}

TEST (TwoLibrariesInOneProcess, EachReturnsItsOwnEffect)
{
    const auto& all = tarn::test::builtPlugins;

    if (std::size (all) < 2)
        GTEST_SKIP() << "only one plug-in library is built";

    for (auto& first : all)
    {
        for (auto& second : all)
        {
            if (&first == &second)
                continue;

            // Every ordered pair of distinct libraries is loaded twice by the helper program, once
            // with each flag. Each run must print one "name|code" line per library, in load order.
            for (auto* flags : { "local", "global" })
            {
                juce::ChildProcess loader;
                ASSERT_TRUE (loader.start (juce::StringArray { TARN_LIBRARY_PAIR, first.library, second.library, flags }));
                const auto output = loader.readAllProcessOutput();
                // The output has already been read to its end, so this wait only collects the exit
                // code.
                loader.waitForProcessToFinish (10000);

                const auto expected = juce::String (first.name) + "|" + fourCC (first.code) + "\n"
                                    + juce::String (second.name) + "|" + fourCC (second.code) + "\n";
                EXPECT_EQ (output, expected) << first.name << " loaded globally, then " << second.name << " (" << flags << ")";
                EXPECT_EQ (loader.getExitCode(), 0u);
            }
        }
    }
}
