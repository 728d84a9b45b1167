#pragma once
// The data of the office that issues fee documents, the settings of the
// fee-document generator, the fee year and the map-integration switch, kept in
// the configuration file KXVVelta.ini of the working directory (the same file
// the start-up reads). Every user creates its own object, loads it, reads or
// changes properties, saves it when it changed something, and frees it.
//
// Values with line breaks (the appeal text comes from a multi-line field) are
// stored on one INI line as "{wiersze}" followed by the text with "\n" for a
// line feed, "\r" for a carriage return and "\\" for a backslash. Any other
// value is stored as it stands, so files of older installations, with their
// single-line values and backslashed paths, read back unchanged.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class TSettings : public QObject {
    Q_OBJECT
    // In published order; NoSplash, UseRegistry, nReal, LastUse and Color are
    // not stored.
    Q_PROPERTY(bool NoSplash READ NoSplash WRITE setNoSplash)
    Q_PROPERTY(bool UseRegistry READ UseRegistry WRITE setUseRegistry)
    Q_PROPERTY(QString Miasto READ Miasto WRITE setMiasto)
    Q_PROPERTY(double nReal READ nReal WRITE setNReal)
    Q_PROPERTY(QDateTime LastUse READ LastUse WRITE setLastUse)
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(QString NazwaUrzedu READ NazwaUrzedu WRITE setNazwaUrzedu)
    Q_PROPERTY(QString KodP READ KodP WRITE setKodP)
    Q_PROPERTY(QString Ulica READ Ulica WRITE setUlica)
    Q_PROPERTY(QString Wojewodztwo READ Wojewodztwo WRITE setWojewodztwo)
    Q_PROPERTY(QString Telefon READ Telefon WRITE setTelefon)
    Q_PROPERTY(QString NazwaBanku READ NazwaBanku WRITE setNazwaBanku)
    Q_PROPERTY(QString NrKonta READ NrKonta WRITE setNrKonta)
    Q_PROPERTY(QString NazwaStarosty READ NazwaStarosty WRITE setNazwaStarosty)
    Q_PROPERTY(QString RokOplaty READ RokOplaty WRITE setRokOplaty)
    Q_PROPERTY(QString OperatDoWgladuPodAdresem READ OperatDoWgladuPodAdresem WRITE
                   setOperatDoWgladuPodAdresem)
    Q_PROPERTY(QString AdresKolegiumOdwolawczego READ AdresKolegiumOdwolawczego WRITE
                   setAdresKolegiumOdwolawczego)
    Q_PROPERTY(
        QString NazwaWydzialuFinansow READ NazwaWydzialuFinansow WRITE setNazwaWydzialuFinansow)
    Q_PROPERTY(QString KasaUrzedu READ KasaUrzedu WRITE setKasaUrzedu)
    Q_PROPERTY(QString WnioskiBonifikata READ WnioskiBonifikata WRITE setWnioskiBonifikata)
    Q_PROPERTY(QString OdwolanieOplatyTz READ OdwolanieOplatyTz WRITE setOdwolanieOplatyTz)
    Q_PROPERTY(bool IntegracjaVarsa READ IntegracjaVarsa WRITE setIntegracjaVarsa)
    Q_PROPERTY(QString Szablon READ Szablon WRITE setSzablon)
    Q_PROPERTY(QString Uzasadnienie READ Uzasadnienie WRITE setUzasadnienie)
    Q_PROPERTY(QString Katalog READ Katalog WRITE setKatalog)
    Q_PROPERTY(QString FormulaDocNo READ FormulaDocNo WRITE setFormulaDocNo)

public:
    // Create: nothing is read until LoadSettings. The file is KXVVelta.ini in
    // KatalogRoboczy (the current directory when that is empty) as it is now.
    explicit TSettings(QObject *owner = nullptr);

    // Reads every stored property; a missing or empty fee year becomes the
    // server's year + 1 and is written to the file at once.
    void LoadSettings();
    // Writes every stored property, in the file's fixed key order.
    void SaveSettings();

    // The full path of the settings file.
    QString FileName() const { return fileName_; }

    // The IBAN check (ISO 13616): signs other than letters and digits are
    // skipped, so "PL61 1090-1014 ..." and the compact form agree. Only an
    // account of IBAN shape passes: country letters, check digits and the
    // country's length (PL and 26 digits). Never throws.
    static bool SprawdzNrKonta(const QString &konto);

    // The current document number on the server, through a temporary
    // TSygnaturaDok.
    QString GetCurrentDocNo();
    void SetCurrentDocNo(const QString &numer);

    bool NoSplash() const { return noSplash_; }
    void setNoSplash(bool value) { noSplash_ = value; }
    bool UseRegistry() const { return useRegistry_; }
    void setUseRegistry(bool value) { useRegistry_ = value; }
    double nReal() const { return nReal_; }
    void setNReal(double value) { nReal_ = value; }
    QDateTime LastUse() const { return lastUse_; }
    void setLastUse(const QDateTime &value) { lastUse_ = value; }
    int Color() const { return color_ < 0 ? -color_ : color_; }
    void setColor(int value) { color_ = value; }

    QString NazwaUrzedu() const { return nazwaUrzedu_; }
    void setNazwaUrzedu(const QString &value) { nazwaUrzedu_ = value; }
    QString Miasto() const { return miasto_; }
    void setMiasto(const QString &value) { miasto_ = value; }
    QString KodP() const { return kodP_; }
    void setKodP(const QString &value) { kodP_ = value; }
    QString Ulica() const { return ulica_; }
    void setUlica(const QString &value) { ulica_ = value; }
    QString Wojewodztwo() const { return wojewodztwo_; }
    void setWojewodztwo(const QString &value) { wojewodztwo_ = value; }
    QString Telefon() const { return telefon_; }
    void setTelefon(const QString &value) { telefon_ = value; }
    QString NazwaBanku() const { return nazwaBanku_; }
    void setNazwaBanku(const QString &value) { nazwaBanku_ = value; }
    QString NrKonta() const { return nrKonta_; }
    void setNrKonta(const QString &value) { nrKonta_ = value; }
    QString NazwaStarosty() const { return nazwaStarosty_; }
    void setNazwaStarosty(const QString &value) { nazwaStarosty_ = value; }

    // The fee year in plain decimal. Throws when the stored value is empty
    // or not a whole number (the messages name the file).
    QString RokOplaty() const;
    // Accepts a whole number of 2000 or more ("02026" is stored as "2026");
    // anything else throws and keeps the old value.
    void setRokOplaty(const QString &value);

    QString OperatDoWgladuPodAdresem() const { return operatDoWgladu_; }
    void setOperatDoWgladuPodAdresem(const QString &value) { operatDoWgladu_ = value; }
    QString AdresKolegiumOdwolawczego() const { return adresKolegium_; }
    void setAdresKolegiumOdwolawczego(const QString &value) { adresKolegium_ = value; }
    QString NazwaWydzialuFinansow() const { return nazwaWydzialuFinansow_; }
    void setNazwaWydzialuFinansow(const QString &value) { nazwaWydzialuFinansow_ = value; }
    QString KasaUrzedu() const { return kasaUrzedu_; }
    void setKasaUrzedu(const QString &value) { kasaUrzedu_ = value; }
    QString WnioskiBonifikata() const { return wnioskiBonifikata_; }
    void setWnioskiBonifikata(const QString &value) { wnioskiBonifikata_ = value; }
    QString OdwolanieOplatyTz() const { return odwolanieOplatyTz_; }
    void setOdwolanieOplatyTz(const QString &value) { odwolanieOplatyTz_ = value; }
    bool IntegracjaVarsa() const { return integracjaVarsa_; }
    void setIntegracjaVarsa(bool value) { integracjaVarsa_ = value; }
    QString Szablon() const { return szablon_; }
    void setSzablon(const QString &value) { szablon_ = value; }
    QString Uzasadnienie() const { return uzasadnienie_; }
    void setUzasadnienie(const QString &value) { uzasadnienie_ = value; }
    QString Katalog() const { return katalog_; }
    void setKatalog(const QString &value) { katalog_ = value; }

    QString FormulaDocNo() const { return formulaDocNo_; }
    // Stores the formula only after a TSygnaturaDok accepted it; its error
    // reaches the caller and the old formula stays.
    void setFormulaDocNo(const QString &value);

private:
    void UstawDomyslnyRokOplaty();
    // The text properties with their keys of [Konfiguracja_Velta].
    struct TextKey {
        const char *key;
        QString TSettings::*field;
    };
    static const TextKey kOfficeKeys[];
    static const TextKey kGeneratorKeys[];

    QString fileName_;
    bool noSplash_ = false;
    bool useRegistry_ = false;
    double nReal_ = 0;
    QDateTime lastUse_;
    int color_ = 0xFFFF;
    QString nazwaUrzedu_;
    QString miasto_;
    QString kodP_;
    QString ulica_;
    QString wojewodztwo_;
    QString telefon_;
    QString nazwaBanku_;
    QString nrKonta_;
    QString nazwaStarosty_;
    QString rokOplaty_;
    QString operatDoWgladu_;
    QString adresKolegium_;
    QString nazwaWydzialuFinansow_;
    QString kasaUrzedu_;
    QString wnioskiBonifikata_;
    QString odwolanieOplatyTz_;
    bool integracjaVarsa_ = false;
    QString szablon_;
    QString uzasadnienie_;
    QString katalog_;
    QString formulaDocNo_;
};

// The settings object of the current user; users set it when they create
// their object. It clears itself when that object is freed.
extern QPointer<TSettings> CurrentSettings;

// The remainder of a decimal digit string divided by 97, taken nine digits at
// a time so that no number overflows.
int ResztaMod97(const QString &cyfry);
