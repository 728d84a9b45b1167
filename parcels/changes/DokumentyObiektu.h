#pragma once
// Links of register documents (M_DOKUMENT) to the objects they concern
// (M_DOKUMENT_OBIEKT: obiekt with its kind obiekt_rodzaj), for every editor
// that attaches documents.

namespace platform::db {
class Connection;
}

// Links the document to the object unless a current link of the two exists
// already: a new link gets kz1 of the open change (kodZmiany > 0), ewid 0 and
// the basis flag (kind 1 only). Returns whether a link was added. One
// statement, safe against a second clerk linking the same document to the
// same object at the same moment (the database keeps one current link).
bool PolaczDokument(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt, int kdok,
                    int kodZmiany, bool podstawa = false);

// Removes the links of the document to the object; the document itself, with
// its file, goes only when no link of it is left. One transaction. Returns
// whether the document went too.
bool UsunDokumentObiektu(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt,
                         int kdok);
