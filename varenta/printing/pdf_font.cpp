#include "pdf_font.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace varenta::printing {

namespace {

template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Deleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Deleter<hb_face_t, hb_face_destroy>>;
using SubsetInput =
    std::unique_ptr<hb_subset_input_t, Deleter<hb_subset_input_t, hb_subset_input_destroy>>;

std::u16string NameOf(hb_face_t* face, hb_ot_name_id_t id)
{
    std::u16string text(64, u'\0');
    for (;;) {
        unsigned size = static_cast<unsigned>(text.size());
        const unsigned full = hb_ot_name_get_utf16(face, id, HB_LANGUAGE_INVALID, &size,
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
std::string NameTable(hb_face_t* source, const QString& familyName)
{
    const std::u16string family = familyName.toStdU16String();
    std::vector<std::pair<unsigned, std::u16string>> records;
    for (hb_ot_name_id_t id :
         {HB_OT_NAME_ID_COPYRIGHT, HB_OT_NAME_ID_FONT_FAMILY, HB_OT_NAME_ID_FONT_SUBFAMILY,
          HB_OT_NAME_ID_UNIQUE_ID, HB_OT_NAME_ID_FULL_NAME, HB_OT_NAME_ID_VERSION_STRING,
          HB_OT_NAME_ID_POSTSCRIPT_NAME}) {
        const bool renamed = id == HB_OT_NAME_ID_FONT_FAMILY || id == HB_OT_NAME_ID_UNIQUE_ID ||
                             id == HB_OT_NAME_ID_FULL_NAME;
        std::u16string text = renamed ? family : NameOf(source, id);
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

}  // namespace

std::optional<FontFile> FontFileOf(const QString& family)
{
    const QByteArray name = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::optional<FontFile> found;
    // The lowest path: the same file on every run, whatever order fontconfig
    // lists the family's files in.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        const std::string path(reinterpret_cast<const char*>(file));
        if (!found || path < found->path)
            found = FontFile{path, index};
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

QByteArray SubsetFont(const FontFile& file, std::u32string_view characters,
                      const QString& familyName)
{
    const Blob blob(hb_blob_create_from_file_or_fail(file.path.c_str()));
    if (!blob)
        return {};
    const Face source(hb_face_create(blob.get(), static_cast<unsigned>(file.index)));
    if (hb_face_get_glyph_count(source.get()) == 0)
        return {};
    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input)
        return {};
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        hb_set_add(unicodes, c);
    // The names are written anew below.
    hb_set_add(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG),
               HB_TAG('n', 'a', 'm', 'e'));
    const Face subset(hb_subset_or_fail(source.get(), input.get()));
    if (!subset)
        return {};
    const std::string names = NameTable(source.get(), familyName);
    const Blob nameBlob(hb_blob_create(names.data(), static_cast<unsigned>(names.size()),
                                       HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    // The subsetter's result is a face builder: the new names go in as one
    // more table.
    if (!hb_face_builder_add_table(subset.get(), HB_TAG('n', 'a', 'm', 'e'), nameBlob.get()))
        return {};
    const Blob font(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(font.get(), &length);
    if (!data || length == 0)
        return {};
    return QByteArray(data, static_cast<qsizetype>(length));
}

QString PdfFontFamily(const QString& family, std::u32string_view characters)
{
    std::u32string wanted(characters);
    // With the Latin-1 letters fontconfig counts the copy as a font for
    // English, and Qt then loads one engine per size for every script
    // instead of one per script.
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        wanted += c;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The copies added in this process, by family and characters.
    static std::map<std::pair<QString, std::u32string>, QString> added;
    auto key = std::make_pair(family, wanted);
    if (auto it = added.find(key); it != added.end())
        return it->second;

    const std::optional<FontFile> file = FontFileOf(family);
    if (!file)
        return family;
    const QString name = QStringLiteral("Varenta PDF %1").arg(added.size() + 1);
    const QByteArray font = SubsetFont(*file, wanted, name);
    if (font.isEmpty())
        return family;
    const int id = QFontDatabase::addApplicationFontFromData(font);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(name))
        return family;
    added.emplace(std::move(key), name);
    return name;
}

}  // namespace varenta::printing
