/*
 * Wraps ReplaceFile for the station file, passing back error and stage.
 */
#include "station/save.h"

int SaveStationFile(std::string_view content, ReplaceStage* stage) {
  const ReplaceResult result = ReplaceFile(StationFileName, content);
  if (stage != nullptr) *stage = result.stage;
  return result.error;
}
