#pragma once

#include "app/rules/messages.h"

#include <QString>

class TdmData;

// What the programs' modes without a display share (window pictures, a list
// exported from the command line): messages printed instead of shown, every
// question answered "no", and the session of the "admin" operator.
class PrintedMessages : public MessagePresenter {
public:
    int present(const MessageRequest &request) override;
};

// Logs in as "admin" with the password stored for it, as the login dialog
// would; false with the reason.
bool logInAsAdmin(TdmData &data, QString *error);
