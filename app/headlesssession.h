#pragma once

#include "app/rules/messages.h"

#include <QString>

class TdmData;

// What the programs' modes without a display share (window pictures, a list
// exported from the command line): messages printed instead of shown, every
// question answered "no".
class PrintedMessages : public MessagePresenter {
public:
    int present(const MessageRequest &request) override;
};

// Logs in as "admin" with the password stored for it, as the login dialog
// would; false with the reason. Only for a throwaway copy of a database (the
// window pictures): a list exported for a script logs its operator in.
bool logInAsAdmin(TdmData &data, QString *error);
