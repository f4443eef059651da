#pragma once

// What the tables and columns of the program's database hold. Their short names are the stored
// format shared with old database files, imports, backups and the server, so they never change;
// this is the key to them. Schema.cpp creates the tables (SchemaServer.cpp: the server's form),
// SchemaUpgrade.cpp brings an older database up to date. Per column: declared type, what it
// holds and how it is written, the caption it shows under in the windows (in brackets), and the
// classes that write and read it. "Not used by the program" means nothing reads it.
//
// ---------------------------------------------------------------------------------------------
// Types and forms, every table
// ---------------------------------------------------------------------------------------------
//   INTEGER    whole number (server: bigint).
//   DOUBLE     floating-point number (server: double precision). Every amount is in yuan (元),
//              settled to the cent: the settlement computes "0.00" texts, stored as numbers.
//   TEXT(n)    short text; n is only declared, neither SQLite nor the server enforces it.
//   LONGTEXT   long text, for notes.
//              Texts compare ignoring the letter case of A-Z only (COLLATE NOCASE; server: citext
//              in the "C" collation): the bed number "a1" is the bed "A1".
//   BOOLEAN    yes/no as 1/0, never null (NOT NULL with a default); old files hold -1 for yes,
//              which every reader takes as yes (isStoredTrue; statements test "<>0").
//              Server: integer.
//   DATETIME   text "yyyy-MM-dd hh:mm:ss", local time, whole seconds; a day entered in a date
//              edit is stored at 00:00:00 (server: timestamp(0) without time zone).
//   No table has a primary key or a unique column: the windows keep codes apart, and old files
//   may repeat an id. SQLite's hidden rowid, on the server row_key, tells rows apart (below,
//   "Added by this program").
//
// ---------------------------------------------------------------------------------------------
// baseinfo: every kind of reference row, told apart by flag (FlagKind, support/FunctionCodes.h)
// ---------------------------------------------------------------------------------------------
//   Used most by BedRegisterWindow, DepartmentTreeWindow, ReferenceDataWindow, OperatorRoster and
//   LoginDialog; looked up by ResidentRegisterWindow, CheckInBrowseWindow, OverviewFigures,
//   Papers and ListImport.
//
//   id         INTEGER    identifier, from maxvalue under "baseinfo" (DataModule::allocateIds).
//   flag       INTEGER    the kind: 3 department, 4 bed, 9 operator, 10 event, 33 contact.
//                         Rows of another flag (from old files) are kept and shown nowhere.
//   code, name TEXT(255)  the row's key text and name, per kind below.
//   expand1..expand4 TEXT(255), expand9 DATETIME, expand10 and expand11 BOOLEAN (default 0),
//   expand12 and expand13 DOUBLE, expand20 and expand30 LONGTEXT, field1..field6 DOUBLE,
//   main_tree and bm_id INTEGER: per kind below. A column a kind does not name is left null
//   (yes/no: 0) and not used by the program for that kind. There is no expand5..expand8 etc.
//
//   flag 3: department (部门). DepartmentTreeWindow, DepartmentNameDialog.
//     code       the row's own id as decimal text (部门编号; never shown or typed).
//     name       department name (部门名称). client_into.bm_id points at the row; tf1.bm copies
//                the name.
//     expand1    level as decimal text: "1" for a top department, the parent's level + 1 below.
//     main_tree  id of the parent department, 0 for a top one (上级名称 shows its name).
//     bm_id      written 0; not used by the program.
//     A department is deleted only without children; residents whose bm_id names it are not
//     checked (their 部门 then shows empty). Also read by ResidentRegisterWindow and
//     CheckInBrowseWindow (the 部门 lookup of bm_id), Papers (registration card),
//     OverviewFigures (residents by top department, through main_tree), ListImport (a list's
//     部门 by name).
//
//   flag 4: bed (铺位). BedRegisterWindow, BatchBedsDialog (createBeds), ListImport.
//     code       bed number (铺位编号), stored without surrounding blanks; one bed per number
//                (checked by the windows and imports, not the database). client_into.fwcode
//                and tf1.fwcode hold it.
//     expand10   occupied (已入住): 1 while a current resident holds the bed, 0 for a new bed.
//                Set when ResidentRegisterWindow saves a check-in and by the resident list
//                import; cleared when a check-in is deleted (ResidentRegisterWindow) or checked
//                out (CheckOutWindow), each only when no other current resident holds the bed.
//                空铺查看 lists the beds at 0; OverviewFigures counts the marks and the marks
//                that disagree with the residents.
//     expand12   deposit (押金), yuan.
//     expand13   standard monthly rent (标准月租), yuan.
//     field1..field4  the four custom monthly charges, yuan; captions from fields.ini [Ffield]
//                field1..field4, "自定义费1".."自定义费4" when not set.
//     field5     shared water-heater electricity fee (开水器公摊电费), yuan: a hidden column of
//                the bed grid, written only by the bed list import (null for beds added in the
//                program); charged monthly to each resident of the bed on the charge sheet
//                (ChargeSheets).
//     field6     shared outside cold-water fee (外用冷水公摊水费), yuan: as field5.
//     expand30   description (详细说明).
//     name is not used. A check-in copies none of the bed's amounts: client_into.yj and zj are
//     typed or carried from the previous check-in.
//
//   flag 9: operator (操作员). OperatorRoster (OperatorsDialog, 操作员管理), LoginDialog,
//   DataModule::changeOperatorPassword (MaintenanceDialog, 更改密码).
//     code       operator code typed at login (操作员编号), letter case of A-Z ignored. A new
//                database holds "system" (系统管理员, empty password, 管理员).
//     name       operator's name (姓名): shown in the status bar, printed on the papers as the
//                operator, written into log.code.
//     expand1    password (OperatorPassword): empty (or null) for none;
//                "pbkdf2-sha256$<iterations>$<salt>$<hash>" for one set by this program; plain
//                text in an old file, replaced by its hash at the next login with it and on
//                import.
//     expand2    role (角色): "管理员" administrator or "操作员" clerk. While no operator row holds
//                either, every operator counts as an administrator; the first change in
//                OperatorRoster marks them all "管理员".
//     expand3    state (状态): "停用" for an operator who may not log in, null otherwise
//                (shown as 正常).
//     Operators are never deleted: the log names them.
//
//   flag 10: event (事件记录). ReferenceDataWindow.
//     code       event title (事件标题), required; titles may repeat.
//     expand9    date it happened (发生日期): the moment of 新增 until changed.
//     expand11   completed (已完成).
//     expand20   what happened (事件内容).
//     expand30   how it was handled (处理方法).
//     name is not used.
//
//   flag 33: contact (联系表). ReferenceDataWindow.
//     name       name of the party (名称), required.
//     expand2    contact person (联系人).
//     expand3    telephone (联系电话).
//     expand4    address (联系地址).
//     expand9    date recorded (登记时间): the moment of 新增 until changed.
//     expand20   details (详细说明).
//     code is never written. The duplicate check on saving compares the name with code, so it
//     never refuses a contact.
//
// ---------------------------------------------------------------------------------------------
// client_into: one row per check-in (入住) of a resident into a bed, kept after the check-out
// ---------------------------------------------------------------------------------------------
//   Used most by ResidentRegisterWindow (人员管理: the current residents; check in, edit, delete,
//   打印登记表) and CheckInBrowseWindow (入住查看: every stay); CheckOutWindow ends a stay;
//   read by OverviewFigures, StayLookup (学历, 性别, 户籍 of CheckOutBrowseWindow), Papers
//   (registration card, the monthly rent on the slip), ListImport (resident lists).
//   On 入住 the new row takes fwcode, gzxz, dw, hj, xl, yj, xb, bm_id, flxz and fkfs from the row
//   focused in the list.
//
//   id         INTEGER    identifier, from maxvalue under "client_into"; CheckOutWindow ends the
//                         stay by it.
//   istrue     BOOLEAN    current stay (有效): 1 from the column default (the window does not write
//              default 1  it) or from the list import, 0 once CheckOutWindow checks the resident
//                         out. A check-in deleted in ResidentRegisterWindow is deleted, not set 0.
//   fwcode     TEXT(50)   bed number (铺位编号), a bed's baseinfo.code; a new check-in must name an
//                         existing bed. Not changed by editing: a move is a check-out and a
//                         check-in.
//   xm         TEXT(50)   resident's name (姓名), required.
//   cph        TEXT(50)   staff number (工号; 厂牌号 in the check-out windows).
//   dw         TEXT(100)  employer unit (单位); the overview counts residents by it.
//   bm_id      INTEGER    id of the department (部门), a baseinfo row of flag 3.
//   xb         TEXT(10)   sex (性别): "男", "女" or "未知"; filled from sfzh.
//   hj         TEXT(255)  household registration place (户籍): the region of sfzh
//                         (regioncode.dat) or typed. Unlike tf1.hj, not an amount.
//   xl         TEXT(50)   education (学历): 初中, 技校, 高中, 中专, 大专, 本科, 硕士, 博士 offered,
//                         any text accepted.
//   zw         TEXT(50)   position (职务; 职位 in the second such column of CheckInBrowseWindow).
//   sfzh       TEXT(30)   identity number (身份证号), 15 or 18 characters; fills csrq, xb, hj.
//   lxdh       TEXT(50)   telephone (联系电话).
//   yhzh       TEXT(50)   bank account number (账号).
//   rzrq       DATETIME   check-in date (入住日期): the moment of 入住 until a day is entered.
//   mzrq       DATETIME   end of the rent-free period (免租截止日期): the moment of 入住 until
//                         changed (list import: the check-in date). Rent counts from the later of
//                         its day and rzrq's (RentPeriods::chargeableStart): at check-out and on
//                         the charge sheet.
//   csrq       DATETIME   date of birth (出生日期), from sfzh.
//   yjqk       TEXT(20)   deposit status (押金情况): "交" paid (on a new check-in), "无" none,
//                         "退" returned, "免" waived, "特别" special; the overview counts "交" as
//                         deposits held.
//   fyqk       TEXT(20)   fee status: "应交" on every new check-in and from the list import; no
//                         window shows or reads it.
//   yj         DOUBLE     deposit (押金), yuan; returns at check-out as tf1.yj, negated.
//   zj         DOUBLE     standard monthly rent (标准月租), yuan; pro-rated into tf1.zj.
//   zdy1..zdy4 DOUBLE     the four custom monthly charges, yuan, captioned as baseinfo
//                         field1..field4; copied unchanged into tf1.fields1..fields4.
//   flxz       TEXT(20)   classification (分类性质): "公", "计", "港" or "高".
//   memo1      LONGTEXT   notes on the stay (住宿期间情况); copied into tf1.memo1.
//   grqkbz     LONGTEXT   notes on the person (个人情况).
//   gzxz       TEXT(50)   only carried to a new check-in, shown nowhere; not used by the program.
//   wx, fk     DOUBLE     written 0 on a new check-in and by the list import; not used by the
//                         program.
//   wyls_gtf   DOUBLE     shared outside cold-water fee, yuan: written 0 on a new check-in and by
//                         the list import, shown and read nowhere.
//   fkfs       TEXT(10)   payment method (付款方式): "工资代扣" (the default; empty means the same)
//                         or "现金", picked from the register's drop-down (a new check-in without
//                         a row to carry it from: 工资代扣); the list import refuses a record with
//                         any other. Copied into chargelines.fkfs at posting.
//
// ---------------------------------------------------------------------------------------------
// tf1: one row per check-out (退房); no identifier column
// ---------------------------------------------------------------------------------------------
//   Written by CheckOutWindow (退房编辑; 确认退房 records it together with the end of the stay
//   and the bed's mark, in one transaction), corrected in CheckOutCorrectionDialog (修改退房信息),
//   listed by CheckOutBrowseWindow (退房浏览, by the month of tfrq), printed by Papers (退房结算单),
//   summed by OverviewFigures.
//
//   xm         TEXT(50)   name (姓名), from client_into.xm.
//   fwcode     TEXT(50)   bed number (铺位编号; 房号 in CheckOutCorrectionDialog), from
//                         client_into.fwcode.
//   cph        TEXT(50)   staff number (厂牌号), from client_into.cph.
//   flxz       TEXT(20)   classification (分类性质), from client_into.flxz.
//   dw         TEXT(100)  employer unit (单位), from client_into.dw.
//   yhzh       TEXT(50)   bank account number (账号), from client_into.yhzh.
//   bm         TEXT(100)  the department's name (部门) as text at the check-out, not an id.
//   rzrq       DATETIME   check-in date (入住日期): the day of client_into.rzrq, at 00:00:00.
//   tfrq       DATETIME   check-out date (退房日期): the moment of the check-out; a day entered
//                         later keeps that time of day. CheckOutWindow refuses a day before
//                         that of rzrq.
//   zj         DOUBLE     rent due (房租), yuan: client_into.zj for the days of the period the
//                         check-out falls in, counted from the settlement date before it or from
//                         the chargeable start when that is later, 30 to a period, the whole rent
//                         on the settlement date (RentPeriods::checkOutRentDays,
//                         Settlement::rentForDays); may be typed over.
//   fields1..fields4 DOUBLE  the custom charges due (captions of baseinfo field1..field4), yuan,
//                         from client_into.zdy1..zdy4.
//   yj         DOUBLE     deposit paid back (押金; 退还押金 on the slip), yuan, negative: minus
//                         client_into.yj.
//   hj         DOUBLE     settlement total (合计金额), yuan: zj + fields1..fields4 + yj, computed
//                         again as an amount is left, or typed. Negative: money paid back
//                         (合计（应退）). Unlike client_into.hj, an amount.
//   memo1      LONGTEXT   notes on the stay (住宿期间情况), from client_into.memo1.
//   jsdh       TEXT(20)   slip number (结算单号): "yyyyMMdd-NNN", the day of tfrq and that day's
//                         next number from 001 (more digits past 999), given at 确认退房 inside
//                         its transaction (ResidentStatements::nextSlipNumber) and printed on
//                         every copy of the slip. Null on check-outs older than the column.
//
// ---------------------------------------------------------------------------------------------
// maxvalue: the identifier counters, one row per identifier handed out
// ---------------------------------------------------------------------------------------------
//   tablename  TEXT(50)   whose identifier: "baseinfo" or "client_into".
//   id         INTEGER    the identifier. The largest of a tablename is the last handed out; the
//                         next is one more (1 when there is none).
//   DataModule::allocateIds reads the largest and adds a row per new identifier under a write
//   lock on the table, for ReferenceRowEditor::beginAdd, DepartmentTreeWindow,
//   ResidentRegisterWindow (入住), OperatorRoster::add and createBeds (which deletes the rows of
//   identifiers it did not spend). ListImport adds one row with the last identifier of its list;
//   JetImport raises the counter to the largest id an old file holds. Rows are never updated; an
//   identifier taken for an entry then cancelled stays spent.
//
// ---------------------------------------------------------------------------------------------
// log: the operation log (操作日志), one row per event; the program never reads it
// ---------------------------------------------------------------------------------------------
//   code       TEXT(50)   the operator's name (baseinfo.name of flag 9, not its code); empty
//                         while nobody is logged in.
//   gn         TEXT(100)  the event: "用户上线" at login (LoginDialog), "用户下线" when the main
//                         window closes (MainWindow), else the caption of the function run
//                         (FunctionDispatcher, from FunctionTable: "铺位信息", "退房明细表", ...).
//   oprdate    DATETIME   when it happened.
//   Written by DataModule::writeOperationLog.
//
// ---------------------------------------------------------------------------------------------
// changes: the record of changes (操作记录), one row per write of a row or per event; made at
// connecting to an older database (Schema::changesStatements); never updated or deleted by
// the program. Written by triggers (SchemaRecording.cpp) in the statement of the write, and by
// ChangeEvents::record for events.
// ---------------------------------------------------------------------------------------------
//   changed      DATETIME   when (the computer's clock on a file, the server's on a server).
//   operatorcode TEXT(50)   who: on a file the code logged in with (WorkingOperator; the
//                           command-line tool writes "qitang-admin"); on a server session_user.
//   computer     TEXT(255)  the computer's name, and on a server the address it came from in
//                           brackets ("PC-01 (192.168.1.20)").
//   tablename    TEXT(50)   baseinfo, client_into or tf1; empty for an event.
//   flag         INTEGER    the baseinfo row's kind (4 bed, 9 operator ...), else null.
//   recordid     INTEGER    the row's id (baseinfo, client_into), null for tf1 and events.
//   rowkey       INTEGER    the row's own key (rowid on a file, row_key on a server): a
//                           check-out's history is found by it.
//   kind         TEXT(20)   INSERT, UPDATE, DELETE; or the event: SETTINGS, IMPORT, RESTORE.
//   detail       LONGTEXT   a row's write: a JSON object of column: [old, new] for each column
//                           that changed (an insert's non-null columns, a delete's), dates as
//                           text ("2026-12-14 09:30:00" on a file, "2026-12-14T09:30:00" on a
//                           server), an operator's password shown as "（密码）". An event: its
//                           description in Chinese.
//
// ---------------------------------------------------------------------------------------------
// chargemonths, chargelines: the monthly charge sheets posted (月度收费, 确认入账); made at
// connecting to an older database (Schema::addedTableStatements). Rows are only added: the
// program never updates or deletes them, and on a server the groups may only read and add.
// Written by ChargeSheets::post and addAdjustment; read by ChargeSheets::posted.
// ---------------------------------------------------------------------------------------------
//   chargemonths: one row per month posted; the unique index on period keeps it to one.
//   period       TEXT(7)    the month, "2026-12": its period ends on its settlement date.
//   settlementday INTEGER   the settlement day the sheet was computed with.
//   posted       DATETIME   when it was posted.
//   operatorcode TEXT(50)   who posted it (the code logged in with).
//   linecount    INTEGER    its lines; total DOUBLE, their sum in yuan.
//
//   chargelines: a posted sheet's lines as shown, and the adjustments made since.
//   period       TEXT(7)    the month.
//   kind         TEXT(10)   "入账" a line of the sheet, "调整" an adjustment.
//   clientid     INTEGER    the resident's client_into.id.
//   dw, bm, cph, xm, fwcode, yhzh  unit, department's name, staff number, name, bed number and
//                           account number as they were at posting.
//   days         INTEGER    days of rent, 0 to 30 (null for an adjustment).
//   zj           DOUBLE     rent for those days; fields1..fields4 the custom charges, field5 and
//                           field6 the bed's shared fees (all null for an adjustment), yuan.
//   hj           DOUBLE     the line's total; an adjustment's amount (negative: given back).
//   reason       TEXT(255)  why fewer than 30 days ("2026-11-26 入住", "2026-12-05 免租期满"), or
//                           the adjustment's reason.
//   posted       DATETIME, operatorcode TEXT(50): when and by whom the line was written.
//   fkfs         TEXT(10)   the resident's payment method at posting: "现金" lines stay owed
//                           until paid (收款); any other (工资代扣, empty) are paid by payroll.
//
// ---------------------------------------------------------------------------------------------
// moves: the moves of residents between beds (调宿), one row per move, only added to. Written by
// BedMoves::move; read by the monthly sheet and the check-out to split a period's rent at the
// move, and by the register's history.
// ---------------------------------------------------------------------------------------------
//   clientid     INTEGER    the resident's client_into.id; the stay goes on under it.
//   movedate     DATETIME   the day of the move: rent up to and including it is the old bed's.
//   fromcode, tocode TEXT(50)  the bed numbers before and after.
//   oldzj, newzj DOUBLE     the monthly rent before and after; oldzdy1..4, newzdy1..4 the four
//                           custom charges before and after, yuan.
//   operatorcode TEXT(50), moved DATETIME: who recorded the move, and when.
//
// ---------------------------------------------------------------------------------------------
// payments: money paid in cash (收款), one row per receipt, only added to (a mistake is mended by
// a negative payment). Written by Payments::record; settled against the posted lines of cash
// residents, oldest first (Arrears).
// ---------------------------------------------------------------------------------------------
//   clientid     INTEGER    the resident's client_into.id.
//   paydate      DATETIME   the day paid (today or earlier); amount DOUBLE, yuan, never 0: a
//                           negative one takes back a payment recorded by mistake and has a memo,
//                           and a resident's payments never sum below 0.
//   receipt      TEXT(20)   the receipt number, "SK" + yyyyMMdd of the day recorded + "-" + a
//                           number of that day from 001 (given one payment at a time); the
//                           unique index keeps it one receipt's.
//   operatorcode TEXT(50), memo TEXT(255), recorded DATETIME: who, a note, when recorded.
//   What a resident owes is worked out from these rows at every reading: the payments' sum is
//   applied to the months of the resident's "现金" lines (with their adjustments) oldest first,
//   and what is beyond everything charged is credit for the months posted later.
//
// ---------------------------------------------------------------------------------------------
// Added by this program (old files lack them)
// ---------------------------------------------------------------------------------------------
//   tf1.jsdh   the slip number above; added to an older database at connecting
//              (Schema::addedColumns, upgradeSchema; on a server only by the tables' owner).
//   tf1.qf     the cash months still owed at the check-out (收款, 欠费), yuan, in hj; the
//              check-out settles them with a payment of that amount in its transaction.
//   client_into.fkfs  the resident's payment method: "工资代扣" (empty too) or "现金".
//   baseinfo.expand2, expand3 of flag 9: the operators' role and state marks (OperatorRoster).
//   baseinfo.expand1 of flag 9 holds a hash, where old files hold the plain password.
//   row_key    server only: "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", the first
//              column of every table, in place of SQLite's rowid (Schema::serverRowKey,
//              Connection::rowKey). Rows are saved and deleted by it (Dataset; tf1 has no other
//              key), OperatorRoster addresses operators by it, StayLookup breaks ties with it.
//              "SELECT *" leaves it out; DatabaseCopy carries rowid into it and back. The
//              server's own xmin is the row's version: a save over a row another clerk changed
//              meanwhile is refused (RowConflict).
//   <table>_changed triggers and qitang_rows_changed(), server only: every write names its
//              table on the channel "qitang_rows" (Schema::changeChannel), so that the other
//              copies of the program read their lists again (OtherWritesWatch).
//   jet_* functions, server only: the Jet functions the statements call (JetServerFunctions.cpp).
//   overview_export (lb TEXT(50), xm TEXT(255), sz DOUBLE): a temporary table of the connection
//              for the overview's export (exportOverview): lb the section (类别), xm the item
//              (项目, not a name), sz the figure (数值). Emptied after each export.
//   A database is the program's when it holds baseinfo and maxvalue (missingProgramTables);
//   indexes of earlier versions are dropped once their replacement exists
//   (Schema::supersededIndexes).
//
// Not columns: jsr is the key of login_sd.ini [login1] holding the settlement day (0..31) by
// which CheckOutWindow pro-rates the rent; field1..field4 of fields.ini [Ffield] are the custom
// charges' captions.
