#pragma once

#include "common/TestFolder.h"

#include <QDate>

// A small dormitory with counts known by hand, "today" being 2026-06-15:
//  - departments 生产部 (一车间 with 一班 below it, 二车间), 行政部 (财务科), 后勤部 without anyone;
//  - beds A01..A10: A01..A06 marked occupied, A07 marked with Jet's -1, A08..A10 not marked;
//  - current residents on A01, A02, A03, A04 (checked in today at 09:30), A07 (istrue -1),
//    A09 (not marked) and Z99 (no such bed); A05 and A06 are marked but nobody lives there;
//  - two former residents (A08 left 2026-02-10, A05 left 2026-06-01 12:00) and one who left
//    in 2024, with their check-outs.
namespace OverviewFixture {

inline const QDate today(2026, 6, 15);

// The rows as statements both engines run.
inline QStringList statements()
{
    return {
        "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id) VALUES"
        " (10, 3, '10', '生产部', '1', 0, 0), (11, 3, '11', '一车间', '2', 10, 0), (12, 3, '12', '二车间', '2', 10, 0),"
        " (13, 3, '13', '一班', '3', 11, 0), (20, 3, '20', '行政部', '1', 0, 0), (21, 3, '21', '财务科', '2', 20, 0),"
        " (30, 3, '30', '后勤部', '1', 0, 0)",
        "INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13) VALUES"
        " (101, 4, 'A01', 1, 500, 300), (102, 4, 'A02', 1, 500, 300), (103, 4, 'A03', 1, 500, 250),"
        " (104, 4, 'A04', 1, 500, 250), (105, 4, 'A05', 1, 500, 300), (106, 4, 'A06', 1, 500, 300),"
        " (107, 4, 'A07', -1, 300, 200), (108, 4, 'A08', 0, 500, 300), (109, 4, 'A09', 0, 400, 300),"
        " (110, 4, 'A10', 0, 500, 300)",
        "INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, yjqk, yj, zj, zdy1, zdy2, zdy3, zdy4) VALUES"
        " (1, 1, 'A01', '甲一', '甲公司', 13, '2025-01-10 08:00:00', '交', 500, 300, 10, 0, 5, 0),"
        " (2, 1, 'A02', '甲二', '甲公司', 12, '2026-03-01 10:00:00', '交', 500, 300, 0, 0, 0, 0),"
        " (3, 1, 'A03', '乙一', '乙公司', 21, '2026-04-20 10:00:00', '无', 0, 250, 0, 0, 0, 0),"
        " (4, 1, 'A04', '乙二', '乙公司', 20, '2026-06-15 09:30:00', '退', 500, 250, 0, 0, 0, 0),"
        " (5, -1, 'A07', '无名', '', NULL, '2026-05-05 10:00:00', '交', 300, 200, 0, 0, 0, 0),"
        " (6, 1, 'A09', '甲三', '甲公司', 10, '2026-02-01 10:00:00', '交', 400, 300, 0, 0, 0, 0),"
        " (7, 1, 'Z99', '丙一', '丙公司', 99, '2026-06-01 10:00:00', '免', 0, 100, 0, 0, 0, 0),"
        " (8, 0, 'A08', '旧一', '甲公司', 11, '2025-08-01 10:00:00', '交', 500, 300, 0, 0, 0, 0),"
        " (9, 0, 'A05', '旧二', '丁公司', 21, '2024-05-01 00:00:00', '交', 500, 300, 0, 0, 0, 0)",
        "INSERT INTO tf1(xm, fwcode, dw, bm, rzrq, tfrq, hj) VALUES"
        " ('旧一', 'A08', '甲公司', '一车间', '2025-08-01 10:00:00', '2026-02-10 10:00:00', 800),"
        " ('旧二', 'A05', '丁公司', '财务科', '2024-05-01 00:00:00', '2026-06-01 12:00:00', 1200.5),"
        " ('旧三', 'A10', '乙公司', '已撤销部门', '2023-01-01 00:00:00', '2024-01-15 00:00:00', 100)",
    };
}

inline void fill(TestFolder& folder)
{
    for (const QString& statement : statements())
        folder.execSqlite(statement);
}

} // namespace OverviewFixture
