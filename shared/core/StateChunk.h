#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tarn
{

//==============================================================================
/** The state chunk every plug-in hands its host: one XML element with an attribute per host
    parameter, in the framework's binary XML wrapper:

        offset 0      magic 0x21324356, 32-bit little-endian
        offset 4      n, the length of the XML text, 32-bit little-endian
        offset 8      the XML text in UTF-8, one line, no XML declaration
        offset 8 + n  a zero byte

    Values are written as "%.9g" texts.
*/
namespace StateChunk
{
    constexpr juce::uint32 magic = 0x21324356;

    struct Attribute
    {
        const char* name;
        double value;
    };

    /** Replaces the block's contents with the chunk of one element. */
    void write (juce::MemoryBlock& destination, const char* rootTag, std::initializer_list<Attribute> attributes);

    /** The parsed element of a chunk, or nothing for a malformed one (too short, wrong magic,
        zero or negative length, text that does not parse). The element keeps only the attributes
        named (ignoring case; the first of each name), its children are all named "x": the names
        a chunk holds besides its own never reach the parser's process-wide table of names. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes,
                                             const std::vector<const char*>& attributesKept = { "hold", "LRMS" });

    /** Reads a chunk for the plug-in whose root tag is given (compared ignoring case). For each
        requested name, the value of the first attribute whose name matches ignoring case, converted
        as decimal text (text that does not start with a number gives 0) and limited to the
        parameters' range 0..1, or the value passed in when the attribute is absent or
        holds no number. Returns false, changing nothing, when the chunk is malformed
        or carries another root tag. */
    bool read (const void* data, int sizeInBytes, const char* rootTag,
               std::initializer_list<std::pair<const char*, double*>> attributes);
}

} // namespace tarn
