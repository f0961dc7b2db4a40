/*
 * Writes a log as a table of tab-separated rows, one for each record, whether it got a distance or
 * was skipped. EachLogRecord reads the units, and the step given to it judges the record, counts
 * it in the summary and puts its row straight to the sink. Rows are therefore already out if a
 * fault turns up later in the log, which is why the log is checked in a pass of its own first.
 */
#include "calc/log_list.h"

void AppendLogCell(std::string& out, std::string_view value) {
  // Each tab or line end becomes one space, so a value cannot add a column or split its row; a
  // carriage return and line feed give two spaces.
  for (const char c : value) out += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

bool ListAdif(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
              AdifSummary& summary, AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  if (header) {
    out.Put(AdifListHeader);
    out.Put("\n");
  }
  // Kept from record to record, with their room.
  std::string row;
  LogOutcome outcome;
  AdifFields fields;
  // The reader fills these values only on request, and the row below prints them.
  fields.band = fields.mode = fields.when = true;
  return EachLogRecord(source, settings.bufferBytes, fields, fault, readFailed,
                       [&](AdifReader&, const AdifReader::Mark&, AdifToken end, const AdifRecord& record) {
                         // Units that do not end in an end-of-record token give no row and are not
                         // counted; returning true keeps the loop going.
                         if (end != AdifToken::Eor) return true;
                         // With keepDistance false, a record that already has a DISTANCE is
                         // computed and listed like the others.
                         JudgeLogRecord(record, settings, false, outcome);
                         CountLogRecord(record, outcome, settings, summary);
                         row.clear();
                         for (const AdifValue* value :
                              {&record.call, &record.date, &record.time, &record.band, &record.mode}) {
                           AppendLogCell(row, value->text);
                           row += '\t';
                         }
                         if (record.myGrid.Empty() && settings.home != nullptr) {
                           row += settings.home->grid;
                         } else {
                           AppendLogCell(row, record.myGrid.text);
                         }
                         row += '\t';
                         AppendLogCell(row, record.grid.text);
                         row += '\t';
                         if (outcome.skip == AdifSkip::None) {
                           row += AdifPathLetter(outcome.path);
                           for (const long double distance : {outcome.line.km, outcome.line.miles}) {
                             row += '\t';
                             row += FormatDistance(distance);
                           }
                           for (const long double bearing : {outcome.line.forward, outcome.line.reverse}) {
                             row += '\t';
                             row += FormatBearing(bearing);
                           }
                           row += '\t';
                           if (outcome.byCall) row += "from the country file: " + outcome.prefix;
                           row += '\n';
                         } else {
                           AppendLogCell(row, record.antPath.text);
                           // Five tabs leave the two distances and two bearings empty and put the
                           // reason in the last column, where a computed row has its country file
                           // note. Both kinds of row thus have 13 columns.
                           row += "\t\t\t\t\t";
                           row += AdifSkipReason(outcome.skip);
                           row += '\n';
                         }
                         out.Put(row);
                         return true;
                       });
}
