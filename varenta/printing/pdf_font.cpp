#include "pdf_font.h"

#include "common/atomic_file.h"

#include <QFontDatabase>
#include <QStringList>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varenta::printing {

namespace {

// The libraries the copy is made with are resolved when the first PDF is
// made, not linked: HarfBuzz's subsetter is loaded then, and HarfBuzz and
// fontconfig, which Qt has loaded already, are not put ahead of Qt in the
// list every symbol of every start is looked up in.
#define VARENTA_PDF_FONT_FUNCTIONS(X)                                                   \
    X(hb_blob_create) X(hb_blob_create_from_file_or_fail) X(hb_blob_destroy)            \
    X(hb_blob_get_data) X(hb_face_builder_add_table) X(hb_face_collect_unicodes)        \
    X(hb_face_create) X(hb_face_destroy) X(hb_face_get_glyph_count)                     \
    X(hb_face_reference_blob) X(hb_face_reference_table) X(hb_font_create)              \
    X(hb_font_destroy) X(hb_font_get_nominal_glyph) X(hb_ot_name_get_utf16)             \
    X(hb_set_add) X(hb_set_create) X(hb_set_destroy) X(hb_set_get_max) X(hb_set_get_min) \
    X(hb_set_has) X(hb_set_is_empty) X(hb_set_next) X(FcFontList) X(FcFontSetDestroy)   \
    X(FcObjectSetBuild) X(FcObjectSetDestroy) X(FcPatternAddBool) X(FcPatternAddString) \
    X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) X(FcPatternGetString)
// The subsetter's own library, loaded only when a copy is to be made.
#define VARENTA_PDF_FONT_SUBSET_FUNCTIONS(X)                                  \
    X(hb_subset_input_create_or_fail) X(hb_subset_input_destroy)              \
    X(hb_subset_input_set) X(hb_subset_input_unicode_set) X(hb_subset_or_fail)

#define VARENTA_MEMBER(f) decltype(&::f) f = nullptr;
struct Api {
    VARENTA_PDF_FONT_FUNCTIONS(VARENTA_MEMBER)
};
struct SubsetApi {
    VARENTA_PDF_FONT_SUBSET_FUNCTIONS(VARENTA_MEMBER)
};
#undef VARENTA_MEMBER

// The functions of the libraries named; null when one is missing.
template <typename Functions, typename Fill>
const Functions* Load(std::initializer_list<const char*> names, Fill fill)
{
    std::vector<void*> libraries;
    for (const char* name : names)
        libraries.push_back(dlopen(name, RTLD_NOW | RTLD_LOCAL));
    auto find = [&libraries](const char* name) -> void* {
        for (void* library : libraries)
            if (library)
                if (void* function = dlsym(library, name))
                    return function;
        return nullptr;
    };
    static Functions functions;
    return fill(functions, find) ? &functions : nullptr;
}

#define VARENTA_RESOLVE(f)                                        \
    api.f = reinterpret_cast<decltype(api.f)>(find(#f));          \
    complete = complete && api.f != nullptr;

// HarfBuzz and fontconfig, which Qt has loaded already.
const Api* LoadApi()
{
    static const Api* const loaded = Load<Api>(
        {"libharfbuzz.so.0", "libfontconfig.so.1"}, [](Api& api, auto find) {
            bool complete = true;
            VARENTA_PDF_FONT_FUNCTIONS(VARENTA_RESOLVE)
            return complete;
        });
    return loaded;
}

const SubsetApi* LoadSubsetApi()
{
    static const SubsetApi* const loaded =
        Load<SubsetApi>({"libharfbuzz-subset.so.0"}, [](SubsetApi& api, auto find) {
            bool complete = true;
            VARENTA_PDF_FONT_SUBSET_FUNCTIONS(VARENTA_RESOLVE)
            return complete;
        });
    return loaded;
}
#undef VARENTA_RESOLVE

// Owners of HarfBuzz objects, destroyed through the loaded functions.
template <typename T>
using Owned = std::unique_ptr<T, std::function<void(T*)>>;

Owned<hb_blob_t> OwnBlob(const Api& a, hb_blob_t* blob)
{
    return {blob, a.hb_blob_destroy};
}

Owned<hb_face_t> OwnFace(const Api& a, hb_face_t* face)
{
    return {face, a.hb_face_destroy};
}

// A blob over bytes, which must outlive it.
Owned<hb_blob_t> BlobOver(const Api& a, const std::string& bytes)
{
    return OwnBlob(a, a.hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                       HB_MEMORY_MODE_READONLY, nullptr, nullptr));
}

std::u16string NameOf(const Api& a, hb_face_t* face, hb_ot_name_id_t id)
{
    std::u16string text(64, u'\0');
    for (;;) {
        unsigned size = static_cast<unsigned>(text.size());
        const unsigned full = a.hb_ot_name_get_utf16(face, id, HB_LANGUAGE_INVALID, &size,
                                                     reinterpret_cast<uint16_t*>(text.data()));
        if (full < text.size()) {
            text.resize(full);
            return text;
        }
        text.resize(full + 1);
    }
}

void PutU16(std::string& out, unsigned value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// A 'name' table (format 0, Windows platform, Unicode BMP, English) with
// the source's copyright, style, version and PostScript name, and
// familyName as family, unique and full name.
std::string NameTable(const Api& a, hb_face_t* source, const QString& familyName)
{
    const std::u16string family = familyName.toStdU16String();
    std::vector<std::pair<unsigned, std::u16string>> records;
    for (hb_ot_name_id_t id :
         {HB_OT_NAME_ID_COPYRIGHT, HB_OT_NAME_ID_FONT_FAMILY, HB_OT_NAME_ID_FONT_SUBFAMILY,
          HB_OT_NAME_ID_UNIQUE_ID, HB_OT_NAME_ID_FULL_NAME, HB_OT_NAME_ID_VERSION_STRING,
          HB_OT_NAME_ID_POSTSCRIPT_NAME}) {
        const bool renamed = id == HB_OT_NAME_ID_FONT_FAMILY || id == HB_OT_NAME_ID_UNIQUE_ID ||
                             id == HB_OT_NAME_ID_FULL_NAME;
        std::u16string text = renamed ? family : NameOf(a, source, id);
        if (id == HB_OT_NAME_ID_FONT_SUBFAMILY && text.empty())
            text = u"Regular";
        if (!text.empty())
            records.emplace_back(id, std::move(text));
    }
    std::string table;
    PutU16(table, 0);  // format
    PutU16(table, static_cast<unsigned>(records.size()));
    PutU16(table, static_cast<unsigned>(6 + 12 * records.size()));  // string storage
    unsigned offset = 0;
    for (const auto& [id, text] : records) {
        PutU16(table, 3);       // Windows
        PutU16(table, 1);       // Unicode BMP
        PutU16(table, 0x0409);  // English
        PutU16(table, id);
        PutU16(table, static_cast<unsigned>(2 * text.size()));
        PutU16(table, offset);
        offset += static_cast<unsigned>(2 * text.size());
    }
    for (const auto& record : records)
        for (char16_t unit : record.second)
            PutU16(table, unit);
    return table;
}

unsigned U16(const unsigned char* p)
{
    return (unsigned{p[0]} << 8) | p[1];
}

std::uint32_t U32(const unsigned char* p)
{
    return (std::uint32_t{U16(p)} << 16) | U16(p + 2);
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

// The subset's 'cmap' with one more subtable: format 10 (a plain array of
// glyphs from the lowest to the highest character mapped) under Windows'
// UCS-4 encoding, which FreeType and Qt choose over the others. There a
// character's glyph is found by one index, where in formats 4 and 12 it is
// a binary search; Qt's PDF writer asks for 65,536 of them per PDF.
// Empty when the subset's table cannot be read.
std::string WithIndexedCharacterMap(const Api& a, hb_face_t* subset)
{
    const auto table = OwnBlob(a, a.hb_face_reference_table(subset, HB_TAG('c', 'm', 'a', 'p')));
    unsigned size = 0;
    const auto* data =
        reinterpret_cast<const unsigned char*>(a.hb_blob_get_data(table.get(), &size));
    if (!data || size < 4)
        return {};
    const unsigned count = U16(data + 2);
    const unsigned headerEnd = 4 + 8 * count;
    if (size < headerEnd)
        return {};

    const Owned<hb_set_t> unicodes(a.hb_set_create(), a.hb_set_destroy);
    a.hb_face_collect_unicodes(subset, unicodes.get());
    if (a.hb_set_is_empty(unicodes.get()))
        return {};
    const hb_codepoint_t first = a.hb_set_get_min(unicodes.get());
    const hb_codepoint_t last = a.hb_set_get_max(unicodes.get());
    if (last - first >= 0x20000)
        return {};
    std::vector<std::uint16_t> glyphs(last - first + 1, 0);
    const Owned<hb_font_t> font(a.hb_font_create(subset), a.hb_font_destroy);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; a.hb_set_next(unicodes.get(), &c);) {
        hb_codepoint_t glyph = 0;
        if (a.hb_font_get_nominal_glyph(font.get(), c, &glyph))
            glyphs[c - first] = static_cast<std::uint16_t>(glyph);
    }

    // The kept encoding records (a UCS-4 one gives way to the new one),
    // still in order of platform and encoding, the new one among them.
    struct Record {
        unsigned platform, encoding;
        std::uint32_t offset;  // from the table's start
    };
    std::vector<Record> records;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* r = data + 4 + 8 * i;
        if (U32(r + 4) < headerEnd)
            return {};
        if (U16(r) == 3 && U16(r + 2) == 10)
            continue;
        records.push_back({U16(r), U16(r + 2), U32(r + 4)});
    }
    const std::uint32_t newHeaderEnd = 4 + 8 * static_cast<std::uint32_t>(records.size() + 1);
    const std::uint32_t format10At = newHeaderEnd + (size - headerEnd);
    for (Record& r : records)
        r.offset = r.offset - headerEnd + newHeaderEnd;
    const auto at = std::find_if(records.begin(), records.end(), [](const Record& r) {
        return r.platform > 3 || (r.platform == 3 && r.encoding > 10);
    });
    records.insert(at, Record{3, 10, format10At});

    std::string out;
    PutU16(out, 0);  // version
    PutU16(out, static_cast<unsigned>(records.size()));
    for (const Record& r : records) {
        PutU16(out, r.platform);
        PutU16(out, r.encoding);
        PutU32(out, r.offset);
    }
    out.append(reinterpret_cast<const char*>(data + headerEnd), size - headerEnd);
    PutU16(out, 10);  // format
    PutU16(out, 0);
    PutU32(out, static_cast<std::uint32_t>(20 + 2 * glyphs.size()));  // length
    PutU32(out, 0);                                                 // language
    PutU32(out, first);
    PutU32(out, static_cast<std::uint32_t>(glyphs.size()));
    std::size_t at10 = out.size();
    out.resize(at10 + 2 * glyphs.size());
    for (std::uint16_t glyph : glyphs) {
        out[at10++] = static_cast<char>(glyph >> 8);
        out[at10++] = static_cast<char>(glyph & 0xFF);
    }
    return out;
}

}  // namespace

std::optional<FontFile> FontFileOf(const QString& family)
{
    const Api* api = LoadApi();
    if (!api)
        return std::nullopt;
    const Api& a = *api;
    const QByteArray name = family.toUtf8();
    const Owned<FcPattern> pattern(a.FcPatternCreate(), a.FcPatternDestroy);
    if (!pattern)
        return std::nullopt;
    a.FcPatternAddString(pattern.get(), FC_FAMILY,
                         reinterpret_cast<const FcChar8*>(name.constData()));
    a.FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    const Owned<FcObjectSet> objects(a.FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr),
                                     a.FcObjectSetDestroy);
    if (!objects)
        return std::nullopt;
    const Owned<FcFontSet> fonts(a.FcFontList(nullptr, pattern.get(), objects.get()),
                                 a.FcFontSetDestroy);
    std::optional<FontFile> found;
    // The lowest path: the same file on every run, whatever order fontconfig
    // lists the family's files in.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (a.FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        a.FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        const std::string path(reinterpret_cast<const char*>(file));
        if (!found || path < found->path)
            found = FontFile{path, index};
    }
    return found;
}

QByteArray SubsetFont(const FontFile& file, std::u32string_view characters,
                      const QString& familyName, std::u32string_view extras)
{
    const Api* api = LoadApi();
    if (!api)
        return {};
    const Api& a = *api;
    const auto blob = OwnBlob(a, a.hb_blob_create_from_file_or_fail(file.path.c_str()));
    if (!blob)
        return {};
    const auto source = OwnFace(a, a.hb_face_create(blob.get(), static_cast<unsigned>(file.index)));
    if (a.hb_face_get_glyph_count(source.get()) == 0)
        return {};
    const SubsetApi* subsetApi = LoadSubsetApi();
    if (!subsetApi)
        return {};
    const SubsetApi& sa = *subsetApi;
    const Owned<hb_subset_input_t> input(sa.hb_subset_input_create_or_fail(),
                                         sa.hb_subset_input_destroy);
    if (!input)
        return {};
    hb_set_t* unicodes = sa.hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        a.hb_set_add(unicodes, c);
    if (!extras.empty()) {
        // The PDF's text layer reads a glyph back as the lowest character
        // mapped to it: an extra that shares its glyph with a character of
        // the text would stand in for it.
        const Owned<hb_font_t> font(a.hb_font_create(source.get()), a.hb_font_destroy);
        const Owned<hb_set_t> used(a.hb_set_create(), a.hb_set_destroy);
        hb_codepoint_t glyph = 0;
        for (char32_t c : characters)
            if (a.hb_font_get_nominal_glyph(font.get(), c, &glyph))
                a.hb_set_add(used.get(), glyph);
        for (char32_t c : extras)
            if (a.hb_font_get_nominal_glyph(font.get(), c, &glyph) &&
                !a.hb_set_has(used.get(), glyph))
                a.hb_set_add(unicodes, c);
    }
    // The names are written anew below.
    a.hb_set_add(sa.hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG),
                 HB_TAG('n', 'a', 'm', 'e'));
    const auto subset = OwnFace(a, sa.hb_subset_or_fail(source.get(), input.get()));
    if (!subset)
        return {};
    const std::string names = NameTable(a, source.get(), familyName);
    const auto nameBlob = BlobOver(a, names);
    // The subsetter's result is a face builder: the new names go in as one
    // more table, the character map in place of its own.
    if (!a.hb_face_builder_add_table(subset.get(), HB_TAG('n', 'a', 'm', 'e'), nameBlob.get()))
        return {};
    const std::string cmap = WithIndexedCharacterMap(a, subset.get());
    if (!cmap.empty()) {
        const auto cmapBlob = BlobOver(a, cmap);
        if (!a.hb_face_builder_add_table(subset.get(), HB_TAG('c', 'm', 'a', 'p'), cmapBlob.get()))
            return {};
    }
    const auto font = OwnBlob(a, a.hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = a.hb_blob_get_data(font.get(), &length);
    if (!data || length == 0)
        return {};
    return QByteArray(data, static_cast<qsizetype>(length));
}

namespace {

// The cache holds the characters of every report printed lately; past this
// many it starts again from one report's (Qt's scan, which looks each of
// them up among the glyphs a PDF uses, stays small).
constexpr std::size_t kMaxCachedCharacters = 3000;
constexpr std::size_t kMaxCacheBytes = 64u << 20;
const std::string kCacheMagic = "Varenta PDF font 1";

// A 64-bit hash of bytes (FNV-1a over eight bytes at a time): enough to
// tell a damaged or half-written cache entry.
std::uint64_t Hash(std::string_view bytes, std::uint64_t h = 0xcbf29ce484222325ULL)
{
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
    return h;
}

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string_view Bytes(const std::u32string& characters)
{
    return {reinterpret_cast<const char*>(characters.data()), 4 * characters.size()};
}

// The font file as it is now: a file replaced, or touched, is another.
std::optional<std::string> IdentityOf(const FontFile& file)
{
    struct stat st {};
    if (::stat(file.path.c_str(), &st) != 0)
        return std::nullopt;
    return file.path + "\t" + std::to_string(file.index) + "\t" + std::to_string(st.st_size) +
           "\t" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
           "\t" + std::to_string(st.st_dev) + "\t" + std::to_string(st.st_ino);
}

QString CopyName(const std::string& identity, const std::u32string& characters)
{
    return QStringLiteral("Varenta PDF ") +
           QString::fromStdString(Hex(Hash(Bytes(characters), Hash(identity))));
}

// An entry: the font, the characters (UTF-32, ascending), then the lines
// of the magic, the identity and "count size hash". The font comes first
// so that the bytes read are the font's own, without a copy.
std::string Trailer(const std::string& identity, const std::u32string& characters,
                    std::string_view font)
{
    const std::uint64_t hash = Hash(font, Hash(Bytes(characters), Hash(identity)));
    return kCacheMagic + "\n" + identity + "\n" + std::to_string(characters.size()) + " " +
           std::to_string(font.size()) + " " + Hex(hash) + "\n";
}

std::string CacheEntry(const std::string& identity, const std::u32string& characters,
                       const QByteArray& font)
{
    const std::string_view fontBytes(font.constData(), static_cast<std::size_t>(font.size()));
    std::string entry(fontBytes);
    entry += Bytes(characters);
    entry += Trailer(identity, characters, fontBytes);
    return entry;
}

struct CacheEntryContent {
    std::u32string characters;
    QByteArray font;
};

// The whole of a regular file that is no link, up to maxBytes.
std::optional<QByteArray> ReadWhole(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> whole;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done == bytes.size())
            whole = std::move(bytes);
    }
    ::close(fd);
    return whole;
}

// The entry at path when it is whole and made from this identity.
std::optional<CacheEntryContent> ReadCacheEntry(const std::string& path,
                                                const std::string& identity)
{
    std::optional<QByteArray> bytes = ReadWhole(path, kMaxCacheBytes);
    if (!bytes)
        return std::nullopt;
    const std::string_view all(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    // The last line: "count size hash".
    if (all.size() < 2 || all.back() != '\n')
        return std::nullopt;
    const std::size_t lastLine = all.rfind('\n', all.size() - 2) + 1;  // npos + 1 == 0
    unsigned long long count = 0, size = 0;
    char hash[17] = {};
    int used = 0;
    const std::string sizes(all.substr(lastLine));
    if (std::sscanf(sizes.c_str(), "%llu %llu %16[0-9a-f]%n", &count, &size, hash, &used) != 3 ||
        static_cast<std::size_t>(used) + 1 != sizes.size() || count > kMaxCachedCharacters ||
        size == 0 || size + 4 * count > all.size())
        return std::nullopt;
    CacheEntryContent content;
    content.characters.resize(count);
    std::memcpy(content.characters.data(), all.data() + size, 4 * count);
    if (!std::is_sorted(content.characters.begin(), content.characters.end()) ||
        std::adjacent_find(content.characters.begin(), content.characters.end()) !=
            content.characters.end())
        return std::nullopt;
    if (all.substr(size + 4 * count) != Trailer(identity, content.characters, all.substr(0, size)))
        return std::nullopt;
    bytes->truncate(static_cast<qsizetype>(size));
    content.font = std::move(*bytes);
    return content;
}

// The Latin-1 letters: with them fontconfig counts the copy as a font for
// English, and Qt then loads one engine per size for all scripts instead of
// one per script.
std::u32string Latin1Letters()
{
    std::u32string letters;
    for (char32_t c = 0xC0; c <= 0xFF; ++c)
        letters += c;
    return letters;
}

}  // namespace

std::string FontCacheDirectory()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/varenta";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/varenta";
    return {};
}

std::optional<FontCopy> CopyOfFont(const FontFile& file, std::u32string_view characters,
                                   const std::string& cacheDirectory)
{
    std::u32string wanted(characters);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    const std::optional<std::string> identity = IdentityOf(file);
    if (!identity)
        return std::nullopt;
    const std::string path =
        cacheDirectory.empty()
            ? std::string()
            : cacheDirectory + "/pdf-font-" +
                  Hex(Hash(file.path + '\0' + std::to_string(file.index))) + ".cache";
    std::optional<CacheEntryContent> cached;
    if (!path.empty())
        cached = ReadCacheEntry(path, *identity);
    if (cached && std::includes(cached->characters.begin(), cached->characters.end(),
                                wanted.begin(), wanted.end()))
        return FontCopy{cached->font, CopyName(*identity, cached->characters),
                        std::move(cached->characters), CopySource::kCache};

    // A new copy, for this report's characters and those of the reports
    // before it.
    std::u32string covered = wanted;
    if (cached && cached->characters.size() + wanted.size() <= kMaxCachedCharacters) {
        covered.clear();
        std::set_union(cached->characters.begin(), cached->characters.end(), wanted.begin(),
                       wanted.end(), std::back_inserter(covered));
    }
    const QString name = CopyName(*identity, covered);
    const QByteArray font = SubsetFont(file, covered, name, Latin1Letters());
    if (font.isEmpty())
        return std::nullopt;
    CopySource source = CopySource::kMadeNotKept;
    if (!path.empty() && covered.size() <= kMaxCachedCharacters) {
        try {
            std::error_code ignored;
            std::filesystem::create_directories(
                std::filesystem::path(cacheDirectory).parent_path(), ignored);
            ::mkdir(cacheDirectory.c_str(), 0700);
            common::WriteFileAtomically(path, CacheEntry(*identity, covered, font),
                                        common::NewFileAccess::kOwnerOnly,
                                        common::LinkRule::kRefuse);
            source = CopySource::kMade;
        } catch (const std::exception&) {
            // Not kept: the next PDF makes its copy again.
        }
    }
    return FontCopy{font, name, std::move(covered), source};
}

QString PdfFontFamily(const QString& family, std::u32string_view characters)
{
    std::u32string wanted(characters);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The copies added to Qt in this process.
    struct Added {
        QString family;
        std::u32string characters;
        QString name;
    };
    static std::vector<Added> added;
    for (const Added& a : added)
        if (a.family == family && std::includes(a.characters.begin(), a.characters.end(),
                                                wanted.begin(), wanted.end()))
            return a.name;

    const std::optional<FontFile> file = FontFileOf(family);
    if (!file)
        return family;
    std::optional<FontCopy> copy = CopyOfFont(*file, wanted, FontCacheDirectory());
    if (!copy)
        return family;
    const int id = QFontDatabase::addApplicationFontFromData(copy->font);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(copy->family))
        return family;
    added.push_back({family, std::move(copy->characters), copy->family});
    return copy->family;
}

}  // namespace varenta::printing
