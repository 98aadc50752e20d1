#pragma once

#include <QDialog>

// The about box "关于我们": the product's name and version.
class TfrmAboutInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutInfo(QWidget *parent = nullptr);

    static const QString kProductName;   // "Korrin物业管理软件"
    // "v0.2.0(网络版)", with the suite's version.
    static QString versionText();
};
