#pragma once
// The report font as a PDF embeds it.
//
// Qt's PDF writer, embedding a font, makes the text layer's character map
// (what makes the text selectable) by asking the font for the glyph of
// every code point from U+0000 to U+FFFF and looking each glyph found up in
// the list of glyphs the document used. Against IPA Gothic, with some
// 15,000 characters, that is a fixed cost on every PDF, larger than drawing
// its pages. So a PDF is drawn in a copy of the report font cut down to the
// characters the job can draw (HarfBuzz's subsetter): the same outlines,
// advances, hinting, metrics and PostScript name, so the PDF shows, reads
// and names its font as before, while the per-code-point search meets a
// character map of a few hundred entries, one FreeType reads by index.
//
// The copy is kept in the user's cache (CopyOfFont) and grows with the
// characters of the reports printed, so that a run whose characters it
// holds reads it instead of cutting the 6 MB font again. It is added to the
// application's fonts under a family name of its own ("Varenta PDF " and a
// hash of what it holds), since two fonts of one family name would leave
// Qt's choice between them open. A copy once added stays for the rest of
// the process (taking a font away makes Qt read the whole font list again).
//
// Where no copy can be had (the family's font file not found through
// fontconfig, a file HarfBuzz cannot cut, a library missing, Qt refusing
// the result), the PDF is drawn in the installed family: the same PDF, only
// slower. A character the copy lacks is drawn by Qt's font fallback, as any
// character the installed font lacks always was.
#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace varenta::printing {

// Where the installed font of a family lies (fontconfig's answer).
struct FontFile {
    std::string path;
    int index = 0;  // the face within a collection
};
std::optional<FontFile> FontFileOf(const QString& family);

// The font in file cut down to characters (and the glyphs they need),
// renamed to the family name familyName; the PostScript name, which the
// PDF names the font by, stays. extras are kept too, each unless its glyph
// is one of characters' (the PDF would read that glyph back as the lower
// of the two). Empty when the file cannot be read or cut.
QByteArray SubsetFont(const FontFile& file, std::u32string_view characters,
                      const QString& familyName, std::u32string_view extras = {});

// The copy for characters: read from the cache in cacheDirectory when an
// entry there is whole, made from this very font file (path, face, size,
// modification time, device and inode) and holds them all; otherwise made
// for them and the entry's characters (up to a few thousand) and kept
// there, atomically and private (0600; the directory is made 0700). A
// damaged or stale entry is made anew; a cache that cannot be read or
// written costs the time of making the copy, nothing else. Empty
// cacheDirectory: no cache. Nothing when no copy can be made.
enum class CopySource {
    kCache,        // read from the cache
    kMade,         // made and kept in the cache
    kMadeNotKept,  // made; the cache could not keep it
};
struct FontCopy {
    QByteArray font;
    QString family;             // the copy's family name
    std::u32string characters;  // every character it holds, ascending
    CopySource source = CopySource::kMade;
};
std::optional<FontCopy> CopyOfFont(const FontFile& file, std::u32string_view characters,
                                   const std::string& cacheDirectory);

// $XDG_CACHE_HOME/varenta, else ~/.cache/varenta; empty when neither is
// known.
std::string FontCacheDirectory();

// The family to draw a PDF in whose text uses only characters, drawn in
// family: its cut-down copy, added to the application's fonts, or family
// itself where the copy cannot be made. GUI thread only, like the fonts.
QString PdfFontFamily(const QString& family, std::u32string_view characters);

}  // namespace varenta::printing
