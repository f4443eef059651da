#pragma once

#include "charges/Arrears.h"
#include "charges/Payments.h"
#include "papers/Paper.h"

// What a receipt (收据) shows: the payment, its resident, what it settled and the account after it.
struct ReceiptFacts {
    Payments::Payment payment;
    Arrears::Account resident; // the account after the payment
    QList<Arrears::Settled> settled;
    QString operatorName;
    QDate printedOn;
    QString officeName; // as configured; empty for the program's name
};

// 收据: the receipt number, the resident, the amount in figures and in Chinese capital figures,
// the months it settled and the credit it left, what is still owed, the operator, the date
// and the signatures. A negative amount (a mistaken payment taken back) prints as taken back.
Papers::Paper receiptPaper(const ReceiptFacts& facts);
