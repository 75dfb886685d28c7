#pragma once

#include "reports/PrintTemplate.h"

#include <QString>

#include <functional>

class Connection;

// What the bill, receipt and notice prints give their templates: the queries, the texts of the
// named memos, the notice line, and the selection of bills for batch printing.
namespace BillPrinting {

// The notice printed on every bill of this run: "公告：" + the text, or empty.
QString notice();
// A memo that is blank after trimming clears the notice.
void SetNotice(const QString& memo);

// Memo_tz, Memo_f1..Memo_f4, Memo_ls and Memo_db (bill.frf, bill3.frf).
ReportTexts BillTexts();
// Memo_tz only (bill1.frf, Water-elec.frf).
ReportTexts NoticeTexts();

// One open bill from a reading, with its lease and room.
QString OneBillSql(qint64 billId);
// Every open bill from a reading.
QString AllOpenBillsSql();
// The open bills ticked for printing (选择打印), by room order.
QString SelectedBillsSql();
// A bill just paid (with its lease and room).
QString PaidBillSql(qint64 billId);
// A paid bill again, for reprinting.
QString ReprintSql(qint64 billId);

// Batch selection over the open bills, filtered by office and room code.
QString SelectionListSql(const QString& office = {}, const QString& roomCode = {});
// Clears every tick ("update cb set isqdtf=false").
bool ClearSelection(Connection& connection);
// Ticks or unticks every open bill the filter shows.
bool SelectAll(Connection& connection, bool selected, const QString& office = {},
               const QString& roomCode = {});

// Writes the pages to one PDF file, reporting (pages done, pages) after each page; the
// callback returns false to stop, which removes the unfinished file.
bool WritePdf(const PreparedReport& report, const QString& path,
              const std::function<bool(int, int)>& progress, QString* error = nullptr);

} // namespace BillPrinting
