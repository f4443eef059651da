#pragma once

#include <QString>

namespace Papers {

// An amount in cents written in Chinese capital figures as cheques and receipts write it:
// 壹 … 玖 with 拾佰仟 and the sections 万 and 亿, one 零 for places skipped between figures,
// 元 / 角 / 分, 整 when there are no 分, and 负 before a negative amount.
// 35000 → "叁佰伍拾元整", 100005 → "壹仟元零伍分", -1050 → "负壹拾元伍角整".
QString capitalAmount(qint64 cents);

} // namespace Papers
