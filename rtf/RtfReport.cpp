/*
 * Builds one document from a template. Generate runs WriteDocument and then deletes the component
 * files, whether or not the document was written. WriteDocument reads and scans the whole template
 * first, then creates the temporary output. It writes each template segment followed by the
 * content of the bookmark with the same index, and commits only when every step succeeded;
 * otherwise the temporary file is discarded and the target is left as it was. Bookmark content
 * comes from the maps that LoadDescription fills. Every failure shows a message and returns a
 * KxRtfResult code.
 */
#include "rtf/RtfReport.h"

#include "rtf/LibraryMessage.h"
#include "rtf/LibraryText.h"
#include "rtf/PictureToRtf.h"
#include "rtf/RtfDataRec.h"

#include <QFile>

#include <cstdio>

using platform::ui::Icon;

namespace {

// Turns a path in the file system's encoding back into a QString, used only in messages and for
// PictureToRtf.
QString shown(const std::string &localPath) { return QFile::decodeName(localPath.c_str()); }

// Built once: the program writes many documents one after another.
const std::optional<HighByteTable> &Windows1250()
{
    // A function-local static is built on the first call only. It may hold no table when
    // HighBytesOf gives none, and then record texts are written unconverted.
    static const std::optional<HighByteTable> table = HighBytesOf(1250);
    return table;
}

bool contains(const std::string &name, const char *part)
{
    return name.find(part) != std::string::npos;
}

QString syntaxFault(RtfSyntaxCheck::Fault fault, unsigned long long offset)
{
    // A fault at byte 57, for example, reads as "<description>, bajt 57".
    return QStringLiteral("%1, bajt %2").arg(QString::fromUtf8(RtfSyntaxCheck::Describe(fault))).arg(offset);
}

} // namespace

// RecordCharacters is a copy of the shared table, or empty when no Windows-1250 table could be
// built.
CRtfReport::CRtfReport()
    : TemplateFile(std::make_unique<CRtfFile>()), OutputFile(std::make_unique<CRtfFile>()),
      RecordCharacters(Windows1250())
{
}

CRtfReport::~CRtfReport() = default;

int32_t CRtfReport::Generate()
{
    // The component files are deleted even when WriteDocument stopped early, for example on an
    // unreadable template.
    const int32_t result = WriteDocument();
    DeleteContentFiles();
    return result;
}

int32_t CRtfReport::Fail(int32_t result, const QString &message) const
{
    ShowLibraryMessage(message, Icon::Error);
    return result;
}

QString CRtfReport::NotWritten() const
{
    return QStringLiteral("\nDokument <%1> nie został utworzony.").arg(shown(OutputPath));
}

// The template is read whole before the output is created, so a template
// that cannot be used leaves no output behind.
bool CRtfReport::ReadTemplate(int32_t &result)
{
    // The && means ScanBookmarks runs only on a file that opened. Close runs in every case, so the
    // template is never held open while the output is written.
    const bool read = TemplateFile->OpenForReading(TemplatePath) && TemplateFile->ScanBookmarks();
    TemplateFile->Close();
    if (!read) {
        result = Fail(kxRtfTemplateUnreadable,
                      QStringLiteral("Nie można odczytać szablonu <%1>.").arg(shown(TemplatePath))
                          + NotWritten());
        return false;
    }
    // A successful read can still carry a syntax fault. It is checked on its own so that the
    // message can name the fault and its byte offset.
    if (TemplateFile->ScanFault() != RtfSyntaxCheck::Fault::None) {
        result = Fail(kxRtfTemplateMalformed,
                      QStringLiteral("Szablon <%1> jest uszkodzony (%2).")
                              .arg(shown(TemplatePath),
                                   syntaxFault(TemplateFile->ScanFault(), TemplateFile->ScanFaultOffset()))
                          + NotWritten());
        return false;
    }
    return true;
}

int32_t CRtfReport::WriteDocument()
{
    int32_t result = kxRtfOk;
    if (!ReadTemplate(result))
        return result;
    if (!OutputFile->CreateFor(OutputPath))
        return Fail(kxRtfOutputUnwritable,
                    QStringLiteral("Nie można zapisać dokumentu <%1>.").arg(shown(OutputPath)));
    // Any failure from here on goes through Discard, so the temporary file is removed and the
    // existing target stays untouched.
    result = WriteSegments();
    if (result != kxRtfOk) {
        OutputFile->Discard();
        return result;
    }
    if (!OutputFile->Commit())
        return Fail(kxRtfOutputUnwritable,
                    QStringLiteral("Nie można zapisać dokumentu <%1>.").arg(shown(OutputPath)));
    return kxRtfOk;
}

int32_t CRtfReport::WriteSegments()
{
    const CKxArray<std::string> &segments = TemplateFile->Segments();
    const CKxArray<std::string> &names = TemplateFile->BookmarkNames();
    // Segment k is followed by the bookmark at index k. With 3 segments and 2 names, for example,
    // the last segment gets no bookmark. Names past the last segment are never written.
    for (size_t k = 0; k < segments.size(); ++k) {
        OutputFile->WriteString(segments[k]);
        if (k >= names.size())
            continue;
        // Only the content-file bookmark can fail here; the other kinds always return kxRtfOk.
        const int32_t result = WriteBookmark(names[k]);
        if (result != kxRtfOk)
            return result;
    }
    return kxRtfOk;
}

// The first special part found in the name decides its kind.
int32_t CRtfReport::WriteBookmark(const std::string &name)
{
    // The checks run in this fixed order, so a name holding both "_picture" and "_tabela" is
    // written as a table.
    if (contains(name, "_tabela"))
        WriteTable(name);
    else if (contains(name, "_picture"))
        WritePictures(name);
    else if (contains(name, "_content"))
        return WriteContentFiles();
    else if (contains(name, "_hyperlink"))
        WriteHyperlink(name);
    else
        WriteText(name);
    return kxRtfOk;
}

void CRtfReport::WriteTable(const std::string &name)
{
    // A missing table does not fail the document: a placeholder text naming the bookmark is
    // written in its place.
    const auto table = Tables.find(name);
    if (table != Tables.end())
        Insert(table->second.ToRtf());
    else
        Insert(LibraryText("Brak danych dla tabeli o nazwie <") + name + ">");
}

void CRtfReport::WritePictures(const std::string &name)
{
    const auto pictures = Pictures.find(name);
    if (pictures == Pictures.end()) {
        Insert(LibraryText("Brak danych graficznych o zasięgu."));
        return;
    }
    // An empty file list writes a message into the document, with an RTF \par inside it.
    if (pictures->second.empty()) {
        Insert(LibraryText("Brak danych o plikach obrazków dla zakładki o nazwie <") + name
               + LibraryText(">.\\par pusta tablica z nazwami plików."));
        return;
    }
    for (const std::string &path : pictures->second) {
        // A missing picture only shows an error. The remaining pictures and the document are still
        // written.
        if (CRtfFile::Exists(path))
            Insert(PictureToRtf(shown(path)));
        else
            ShowLibraryMessage(QStringLiteral("Brak pliku obrazka o nazwie <%1>").arg(shown(path)),
                               Icon::Error);
    }
}

int32_t CRtfReport::WriteContentFiles()
{
    // Missing component files are warned about and skipped. A file that exists but cannot be read
    // or is malformed stops the whole document.
    for (const std::string &path : ContentFiles) {
        if (!CRtfFile::Exists(path)) {
            ShowLibraryMessage(
                QStringLiteral("Tworzenie wydruku z plików składowych.\n\nBrak pliku składowego <%1> "
                               "tworzonego wydruku <%2>.\nOperacja będzie kontynuowana z pominięciem "
                               "brakującego pliku.")
                    .arg(shown(path), shown(OutputPath)),
                Icon::Warning);
            continue;
        }
        const int32_t result = WriteContentFile(path);
        if (result != kxRtfOk)
            return result;
    }
    return kxRtfOk;
}

// A component file that cannot be read or is not well formed would leave a
// document without its part or with broken groups: the document fails.
int32_t CRtfReport::WriteContentFile(const std::string &path)
{
    CRtfFile component;
    std::string body;
    const bool read = component.OpenForReading(path) && component.ExtractBody(body);
    component.Close();
    if (!read)
        return Fail(kxRtfContentFileFailed,
                    QStringLiteral("Nie można odczytać pliku składowego <%1>.").arg(shown(path))
                        + NotWritten());
    if (component.ScanFault() != RtfSyntaxCheck::Fault::None)
        return Fail(kxRtfContentFileFailed,
                    QStringLiteral("Plik składowy <%1> jest uszkodzony (%2).")
                            .arg(shown(path), syntaxFault(component.ScanFault(), component.ScanFaultOffset()))
                        + NotWritten());
    // Its escapes mean characters of its own code page; where the template
    // declares another, they are written as Unicode.
    std::optional<HighByteTable> characters;
    // For example, a component declaring 1252 under a template declaring 1250 gets a 1252 table,
    // built once per component file. With equal code pages, or with no table available, the body
    // is copied byte for byte.
    if (component.CodePage() != TemplateFile->CodePage())
        characters = HighBytesOf(component.CodePage());
    OutputFile->WriteString(body, characters ? &*characters : nullptr);
    return kxRtfOk;
}

void CRtfReport::WriteHyperlink(const std::string &name)
{
    // A bookmark with no hyperlink, and likewise one with no text, leaves nothing in the document.
    const auto link = Hyperlinks.find(name);
    if (link != Hyperlinks.end())
        Insert(HyperlinkToRtf(link->second.Target, link->second.Text));
}

void CRtfReport::WriteText(const std::string &name)
{
    const auto text = Texts.find(name);
    if (text != Texts.end())
        Insert(text->second);
}

void CRtfReport::Insert(const std::string &text)
{
    // Every record and library text goes through the Windows-1250 table, whatever code page the
    // template declares.
    OutputFile->WriteString(text, RecordCharacters ? &*RecordCharacters : nullptr);
}

void CRtfReport::DeleteContentFiles()
{
    // Existing files are removed. A missing one only gives a warning, and the loop goes on with
    // the next path.
    for (const std::string &path : ContentFiles) {
        if (CRtfFile::Exists(path)) {
            std::remove(path.c_str());
            continue;
        }
        ShowLibraryMessage(
            QStringLiteral("Kasowanie plików tymczasowych.\n\nBrak pliku składowego <%1> tworzonego "
                           "wydruku <%2>.\nOperacja kasowania będzie kontynuowana z pominięciem "
                           "brakującego pliku.")
                .arg(shown(path), shown(OutputPath)),
            Icon::Warning);
    }
}
