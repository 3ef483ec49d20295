# The English catalogue: the UI's translatable texts as xgettext finds them
# (TR is the translation macro), every one left untranslated, compiled by
# msgfmt into a catalogue that holds only its header. English is the UI's own
# language, so the catalogue changes no text; it is there so that the default
# "language" finds a valid file.
#   cmake -DXGETTEXT=... -DMSGFMT=... -DFILES=LIST -DSOURCE_DIR=DIR -DTEMPLATE=POT -DCATALOGUE=MO -P english_catalogue.cmake
# LIST names the sources, one a line, relative to DIR.
foreach(variable XGETTEXT MSGFMT FILES SOURCE_DIR TEMPLATE CATALOGUE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "english_catalogue.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${XGETTEXT} --keyword=TR --from-code=UTF-8 --language=C++ --package-name=vexo
    --files-from=${FILES} --output=${TEMPLATE}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext could not make the string template ${TEMPLATE}")
endif()

# The template's header as the English catalogue's: no longer fuzzy, so that
# msgfmt keeps it, in UTF-8, and with its placeholders filled in (the
# catalogue is as new as the template).
file(READ ${TEMPLATE} text)
string(REGEX REPLACE "^(.*)#, fuzzy\nmsgid \"\"" "\\1msgid \"\"" text "${text}")
string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
string(REGEX MATCH "\"POT-Creation-Date: ([-0-9: +]*)" created "${text}")
string(REGEX REPLACE "\"PO-Revision-Date: [^\n]*\n" "\"PO-Revision-Date: ${CMAKE_MATCH_1}\\\\n\"\n" text "${text}")
string(REGEX REPLACE "\"Last-Translator: [^\n]*\n" "\"Last-Translator: none (the texts are the UI's own)\\\\n\"\n" text "${text}")
string(REGEX REPLACE "\"Language-Team: [^\n]*\n" "\"Language-Team: English\\\\n\"\n" text "${text}")
string(REGEX REPLACE "\"Language: [^\n]*\n" "\"Language: en\\\\n\"\n" text "${text}")
set(english ${TEMPLATE}.en.po)
file(WRITE ${english} "${text}")

get_filename_component(folder ${CATALOGUE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(
  COMMAND ${MSGFMT} --check --output-file=${CATALOGUE}.tmp ${english}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgfmt could not compile the English catalogue ${CATALOGUE}")
endif()
file(RENAME ${CATALOGUE}.tmp ${CATALOGUE})
