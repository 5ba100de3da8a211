// The Italian catalogue of the editor's interface texts, compiled in. Each
// line: context (empty here), TAB, the English text exactly as the code
// passes it to `tr`, TAB, the Italian text.
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

// Returns the whole Italian catalogue as one block of text held in the program itself, so no file
// has to be found or opened to get the translations. The function does no parsing or lookup: it
// gives back the raw lines, and splitting them into context, English key and Italian text is left
// to the caller. It takes no input, changes no state and gives the same characters on every call,
// so it needs no set-up and no order of calls.
std::string_view italian_catalogue_text() {
  // A raw string: quotes, backslashes and line ends stand for themselves until the closing mark,
  // so entries such as the one quoting "click here" need no escapes, and an escape like \t typed
  // here would stay two characters. The columns are real tab characters, and with an empty context
  // each entry starts with one; turning tabs into spaces would destroy the columns. Keys differ by
  // letter case ("Small Caps" and "Small caps" are separate entries), and names in braces stay
  // unchanged in the translation though they may move: "{name} options" becomes "Opzioni di
  // {name}".
  static constexpr std::string_view text = R"CAT(# The editor's interface texts in Italian: context, English source, translation.
# The ribbon, its menus, the colour menus, the dialogs' frame and the canvas context menu.
	AutoSave is on	Salvataggio automatico attivo
	Remove Personal Info	Rimuovi le informazioni personali al salvataggio
	Remove Date Time	Rimuovi data e ora di commenti e revisioni al salvataggio
	Discard	Elimina
	Location: {path}	Percorso: {path}
	Not saved yet	Non ancora salvato
	Pages: {count}	Pagine: {count}
	Words: {count}	Parole: {count}
	Paragraphs: {count}	Paragrafi: {count}
	Last modified by: {name}	Ultima modifica di: {name}
	Apply Properties	Applica proprietà
	The properties are in the document.	Le proprietà sono nel documento.
	Title	Titolo
	Subject	Oggetto
	Author	Autore
	Keywords	Parole chiave
	Category	Categoria
	A file dialog is already open.	Una finestra dei file è già aperta.
	Added 1 font	Aggiunto 1 tipo di carattere
	Added {n} fonts	Aggiunti {n} tipi di carattere
	{names} and {n} more	{names} e altri {n}
	{added}; {count} couldn't be read: {names}	{added}; impossibile leggerne {count}: {names}
	{added}; {n} skipped (limit {max})	{added}; {n} saltati (limite {max})
	already available: {families}	già disponibile: {families}
	the font file is empty	il file del tipo di carattere è vuoto
	the font file is too large ({n} MB; at most 50 MB)	il file del tipo di carattere è troppo grande ({n} MB; al massimo 50 MB)
	not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)	non è un file di tipo di carattere (TrueType, OpenType, TTC, WOFF o WOFF2)
	the font couldn't be read: {reason}	impossibile leggere il tipo di carattere: {reason}
	the web font couldn't be read: {reason}	impossibile leggere il tipo di carattere web: {reason}
	too many added fonts (at most 1000); remove some first	troppi tipi di carattere aggiunti (al massimo 1000): rimuovine prima qualcuno
	not a valid OpenType file	non è un file OpenType valido
	no face with a family name	nessuno stile con un nome di famiglia
	more than 256 faces	più di 256 stili
	damaged file	file danneggiato
	GenericError	formato non valido
	it doesn't hold a TrueType or OpenType font	non contiene un tipo di carattere TrueType o OpenType
	the document for this save has been replaced	il documento di questo salvataggio è stato sostituito
	the program that holds the clipboard did not answer	il programma che detiene gli appunti non ha risposto
	Up one level	Su di un livello
	Home folder	Cartella Home
	This folder can't be read: {error}	Impossibile leggere questa cartella: {error}
	Showing the first {count} items.	Vengono mostrati i primi {count} elementi.
	No items to show.	Nessun elemento da mostrare.
	File name:	Nome file:
	Documents	Documenti
	Word document	Documento di Word
	All files	Tutti i file
	Recipient lists	Elenchi di destinatari
	Word sources	Fonti di Word
	The system file dialog isn't available.	La finestra dei file di sistema non è disponibile.
	There is no file named {name} here.	Qui non c'è nessun file chiamato {name}.
	Working…	In corso…
	Keep for Later	Conserva per dopo
	No unsaved documents to recover.	Nessun documento non salvato da recuperare.
	These documents were not saved when the program last closed.	Questi documenti non erano salvati quando il programma si è chiuso l'ultima volta.
	Discard the recovered copy of {name}?	Eliminare la copia recuperata di {name}?
	It can't be brought back.	Non potrà essere ripristinata.
	Recovered {name}. Save it to keep it.	Recuperato {name}. Salvalo per conservarlo.
	Document recovery: {error}	Recupero documenti: {error}
	AutoSave is off	Salvataggio automatico disattivato
	Print to PDF	Stampa in PDF
	Print to PDF…	Stampa in PDF…
	Printed {count} pages to {path}	Stampate {count} pagine in {path}
	Pages like 1-3, 5; empty for all	Pagine come 1-3, 5; vuoto per tutte
	PDF	PDF
	Pages	Pagine
	Copies	Copie
	Collate	Fascicola
	Text Effects and Typography	Effetti di testo e tipografia
	Multilevel List	Elenco a più livelli
	Decrease Indent	Riduci rientro
	Increase Indent	Aumenta rientro
	Sort	Ordina
	Select	Seleziona
	Dictate	Detta
	Editor	Editor
	Cover Page	Frontespizio
	Blank Page	Pagina vuota
	Shapes	Forme
	Icons	Icone
	SmartArt	SmartArt
	Chart	Grafico
	Link	Collegamento
	Cross-reference	Riferimento incrociato
	Text Box	Casella di testo
	Quick Parts	Parti rapide
	WordArt	WordArt
	Drop Cap	Capolettera
	Signature Line	Riga della firma
	Date & Time	Data e ora
	Object	Oggetto
	Equation	Equazione
	Lasso	Selezione a mano libera
	Eraser	Gomma
	Pen	Penna
	Pencil	Matita
	Highlighter	Evidenziatore
	Add Pen	Aggiungi penna
	Ink to Shape	Da input penna a forma
	Ink to Math	Da input penna a formula matematica
	Drawing Canvas	Area di disegno
	Ink Replay	Riproduzione input penna
	Themes	Temi
	Theme Colors	Colori del tema
	Theme Fonts	Tipi di carattere del tema
	Paragraph Spacing	Spaziatura paragrafo
	Effects	Effetti
	Set as Default	Imposta come predefinito
	Watermark	Filigrana
	Page Color	Colore pagina
	Page Borders	Bordi pagina
	Text Direction	Direzione testo
	Position	Posizione
	Wrap Text	Disposizione testo
	Bring Forward	Porta avanti
	Send Backward	Porta indietro
	Selection Pane	Riquadro di selezione
	Align	Allinea
	Group	Raggruppa
	Rotate	Ruota
	Table of Contents	Sommario
	Add Text	Aggiungi testo
	Update Table	Aggiorna tabella
	Insert Footnote	Inserisci nota a piè di pagina
	Insert Endnote	Inserisci nota di chiusura
	Next Footnote	Nota successiva
	Show Notes	Mostra note
	Researcher	Ricercatore
	Insert Citation	Inserisci citazione
	Manage Sources	Gestisci fonti
	Citation Style	Stile citazione
	Bibliography	Bibliografia
	Insert Caption	Inserisci didascalia
	Insert Table of Figures	Inserisci indice delle figure
	Mark Entry	Segna voce
	Insert Index	Inserisci indice
	Update Index	Aggiorna indice
	Mark Citation	Segna citazione
	Insert Table of Authorities	Inserisci indice delle autorità
	Envelopes	Buste
	Labels	Etichette
	Start Mail Merge	Inizia stampa unione
	Select Recipients	Seleziona destinatari
	Edit Recipient List	Modifica elenco destinatari
	Highlight Merge Fields	Evidenzia campi unione
	Address Block	Blocco di indirizzi
	Greeting Line	Formula di apertura
	Insert Merge Field	Inserisci campo unione
	Rules	Regole
	Match Fields	Corrispondenza campi
	Preview Results	Anteprima risultati
	Previous Record	Record precedente
	Next Record	Record successivo
	Find Recipient	Trova destinatario
	Check for Errors	Controlla errori
	Finish & Merge	Completa e unisci
	Thesaurus	Thesaurus
	Read Aloud	Leggi ad alta voce
	Check Accessibility	Verifica accessibilità
	Translate	Traduci
	Language	Lingua
	Contents	Sommario
	DRAFT	BOZZA
	Mark selected text as	Contrassegna il testo selezionato come
	Do not check spelling or grammar	Non controllare ortografia e grammatica
	Detect language automatically	Rileva automaticamente la lingua
	New Comment	Nuovo commento
	Previous	Precedente
	Next	Successivo
	Show Comments	Mostra commenti
	Display for Review	Visualizza per revisione
	Reviewing Pane	Riquadro revisioni
	Compare	Confronta
	Block Authors	Blocca autori
	Restrict Editing	Limita modifica
	No changes (Read only)	Nessuna modifica (sola lettura)
	Tracked changes	Revisioni
	Filling in forms	Compilazione moduli
	Formatting restrictions	Restrizioni di formattazione
	1. Formatting restrictions	1. Restrizioni di formattazione
	Limit formatting to a selection of styles	Limita la formattazione a una selezione di stili
	2. Editing restrictions	2. Restrizioni di modifica
	Allow only this type of editing in the document:	Consenti solo questo tipo di modifica nel documento:
	Exceptions (optional)	Eccezioni (facoltative)
	Add exception for everyone	Aggiungi eccezione per tutti
	Remove exceptions	Rimuovi eccezioni
	Remove all	Rimuovi tutte
	3. Start enforcement	3. Applica protezione
	Yes, Start Enforcing Protection	Sì, applica la protezione
	The passwords don't match.	Le password non corrispondono.
	Choose a formatting or an editing restriction first.	Scegli prima una restrizione di formattazione o di modifica.
	The document is protected.	Il documento è protetto.
	Stop Protection	Rimuovi protezione
	Confirm	Conferma
	Hide Ink	Nascondi input penna
	Focus	Concentrazione
	100%	100%
	Switch Modes	Cambia modalità
	New Window	Nuova finestra
	Arrange All	Disponi tutto
	Split	Dividi
	Full Screen	Schermo intero
	Macros	Macro
	Community Discord	Comunità su Discord
	Commands	Comandi
	Border Painter	Copia bordi
	View Gridlines	Visualizza griglia
	Properties	Proprietà
	Draw Table	Disegna tabella
	Insert Above	Inserisci sopra
	Insert Below	Inserisci sotto
	Insert Left	Inserisci a sinistra
	Insert Right	Inserisci a destra
	Merge Cells	Unisci celle
	Split Cells	Dividi celle
	Split Table	Dividi tabella
	AutoFit	Adatta
	Distribute Rows	Distribuisci righe
	Distribute Columns	Distribuisci colonne
	Repeat Header Rows	Ripeti righe di intestazione
	Convert to Text	Converti in testo
	Formula	Formula
	Draw	Disegno
	Developer	Sviluppo
	Save Changes	Salva modifiche
	Font…	Carattere…
	Paragraph…	Paragrafo…
	Link…	Collegamento…
	Edit Field…	Modifica campo…
	View Alt Text…	Visualizza testo alternativo…
	Standard Colors	Colori standard
	Automatic	Automatico
	No Color	Nessun colore
	Not available right now	Non disponibile ora
	Open a document first	Apri prima un documento
	{name} options	Opzioni di {name}
	Show Quick Access Toolbar	Mostra barra di accesso rapido
	Customize the Ribbon…	Personalizza barra multifunzione…
	Customize Quick Access Toolbar…	Personalizza barra di accesso rapido…
	Add to Quick Access Toolbar	Aggiungi alla barra di accesso rapido
	Remove from Quick Access Toolbar	Rimuovi dalla barra di accesso rapido
	items	elementi
	(no suggestions)	(nessun suggerimento)
	Export as PDF	Esporta in PDF
	Info	Informazioni
	{field} must be a number from {min} to {max}.	{field} deve essere un numero da {min} a {max}.
	Percent	Percentuale
	No document is open. Create a document or open one first.	Nessun documento aperto. Creane uno nuovo o aprine uno.
	All system fonts are already available.	Tutti i tipi di carattere del sistema sono già disponibili.
	Document1	Documento1
	The file dialog could not be shown.	Non è stato possibile mostrare la finestra di scelta dei file.
	Couldn't save {name}, so it is still open and nothing was lost: {error}	Impossibile salvare {name}: il documento resta aperto e non è andato perso nulla: {error}
	That format doesn't keep everything, so the document is still open. Save it as a Word document (.docx) to go on.	Quel formato non conserva tutto, quindi il documento resta aperto. Salvalo come documento Word (.docx) per continuare.
	Click the empty text box the text should continue in (Esc cancels)	Fai clic sulla casella di testo vuota in cui deve continuare il testo (Esc annulla)
	Page {page} of {pages}	Pagina {page} di {pages}
	Word Document	Documento di Word
	Word 97-2003 Document	Documento di Word 97-2003
	OpenDocument Text	Testo OpenDocument
	Rich Text Format	Formato RTF
	Web Page	Pagina Web
	Word XML Document	Documento XML di Word
	Plain Text	Testo normale
	PNG Picture	Immagine PNG
	Save as {type}	Salva come {type}
	The name ends as a {named} file, but the chosen type is {chosen}. Which one?	Il nome termina come un file {named}, ma il tipo scelto è {chosen}. Quale dei due?
	All Files	Tutti i file
	Pictures	Immagini
	Insert Picture	Inserisci immagine
	Export	Esporta
	Fonts	Tipi di carattere
	Add Fonts	Aggiungi tipi di carattere
	Automatic ({language})	Automatico ({language})
	Tabs…	Tabulazioni…
	Home	Home
	File	File
	Insert	Inserisci
	Design	Progettazione
	Layout	Layout
	References	Riferimenti
	Mailings	Lettere
	Review	Revisione
	View	Visualizza
	Help	Guida
	Clipboard	Appunti
	Paragraph	Paragrafo
	Styles	Stili
	Editing	Modifica
	Navigation	Spostamento
	Typing	Digitazione
	AutoFormat	Formattazione automatica
	Add Font…	Aggiungi tipo di carattere…
	Added Fonts	Tipi di carattere aggiunti
	Advanced Find	Trova avanzato
	All Caps	Tutto maiuscole
	Apply Character Style	Applica stile carattere
	AutoSave	Salvataggio automatico
	Backspace	Backspace
	Bold	Grassetto
	Change Case	Maiuscole/minuscole
	Character Border	Bordo carattere
	Character Position	Posizione carattere
	Character Scale	Proporzioni carattere
	Character Shading	Sfondo carattere
	Character Spacing	Spaziatura caratteri
	Check Compatibility	Verifica compatibilità
	Clear All	Cancella tutto
	Clear All Formatting	Cancella formattazione
	Clipboard Items	Elementi degli Appunti
	Clipboard Pane	Riquadro Appunti
	Close	Chiudi
	Collapse Selection	Comprimi selezione
	Column Break	Interruzione di colonna
	Copy	Copia
	Copy Formatting	Copia formato
	Copyright Sign	Simbolo di copyright
	Cut	Taglia
	Decrease Font Size	Riduci dimensione carattere
	Delete	Elimina
	Delete Clipboard Item	Elimina elemento degli Appunti
	Delete Next Word	Elimina parola successiva
	Delete Previous Word	Elimina parola precedente
	Document End	Fine del documento
	Document Start	Inizio del documento
	Double Strikethrough	Barrato doppio
	Double Underline	Sottolineatura doppia
	Down	Giù
	Ellipsis	Puntini di sospensione
	Em Dash	Lineetta
	Emboss	Rilievo
	Enclose Characters	Caratteri racchiusi
	Encrypt with Password	Crittografa con password
	Engrave	Incavato
	Extend Selection	Estendi selezione
	Extend Selection by Units	Estendi selezione per unità
	Find	Trova
	Find Next	Trova successivo
	Find Previous	Trova precedente
	Find and Replace	Trova e sostituisci
	Font	Carattere
	Font Color	Colore carattere
	Font Dialog	Finestra Carattere
	Font Size	Dimensione carattere
	Format Painter	Copia formato
	Formatting at Selection	Formattazione della selezione
	Go Back	Torna indietro
	Go To	Vai a
	Hidden	Nascosto
	Immersive Reader	Strumento di lettura immersiva
	Increase Font Size	Aumenta dimensione carattere
	Insert Spike	Inserisci Raccoglitore
	Italic	Corsivo
	Left	Sinistra
	Line Break	Interruzione di riga
	Line End	Fine riga
	Line Start	Inizio riga
	Load System Installed Fonts…	Carica i tipi di carattere del sistema…
	New	Nuovo
	New Paragraph	Nuovo paragrafo
	New from Template	Nuovo da modello
	Nonbreaking Hyphen	Trattino unificatore
	Nonbreaking Space	Spazio unificatore
	Open	Apri
	Optional Hyphen	Trattino facoltativo
	Options	Opzioni
	Outline	Struttura
	Overtype	Sovrascrittura
	Page Break	Interruzione di pagina
	Page Down	Pagina giù
	Page Up	Pagina su
	Paragraph Down	Paragrafo successivo
	Paragraph Up	Paragrafo precedente
	Paste	Incolla
	Paste All	Incolla tutto
	Paste Clipboard Item	Incolla elemento degli Appunti
	Paste Formatting	Incolla formato
	Paste Special	Incolla speciale
	Paste Special…	Incolla speciale…
	As:	Come:
	Formatted Text	Testo formattato
	Rich Text Format (RTF)	Formato RTF (Rich Text Format)
	HTML Format	Formato HTML
	Unformatted Text	Testo non formattato
	The clipboard holds nothing to paste.	Gli Appunti non contengono nulla da incollare.
	Paste: Keep Text Only	Incolla: mantieni solo il testo
	Paste: Merge Formatting	Incolla: unisci formattazione
	Phonetic Guide	Guida fonetica
	Privacy Options	Opzioni di privacy
	Privacy Settings	Impostazioni di privacy
	Protect Document	Proteggi documento
	Recover Unsaved Documents	Recupera documenti non salvati
	Redo	Ripeti
	Registered Sign	Simbolo di marchio registrato
	Remove Added Font	Rimuovi tipo di carattere aggiunto
	Rename Document	Rinomina documento
	Repeat	Ripeti
	Replace	Sostituisci
	Replace All	Sostituisci tutto
	Reset Character Formatting	Reimposta formattazione carattere
	Right	Destra
	Save	Salva
	Save As	Salva con nome
	Save as Template	Salva come modello
	Select All	Seleziona tutto
	Select Line	Seleziona riga
	Select Paragraph	Seleziona paragrafo
	Select Range	Seleziona intervallo
	Select Sentence	Seleziona frase
	Select Text	Seleziona testo
	Select Text with Similar Formatting	Seleziona testo con formattazione simile
	Select Word	Seleziona parola
	Set Caret	Posiziona il cursore
	Set Character Formatting	Imposta formattazione carattere
	Shadow	Ombra
	Share	Condividi
	Side to Side	Affiancate
	Small Caps	Maiuscoletto
	Spike	Raccoglitore
	Strikethrough	Barrato
	Subscript	Pedice
	Superscript	Apice
	Tab	Tabulazione
	Text Highlight Color	Colore evidenziatore testo
	Toggle Unicode Character	Alterna carattere Unicode
	Trademark Sign	Simbolo di marchio
	Type Character Code	Digita codice carattere
	Type Text	Digita testo
	Underline	Sottolineato
	Underline Words Only	Sottolinea solo le parole
	Undo	Annulla
	Undo Actions	Annulla azioni
	Undo History	Cronologia annullamenti
	Up	Su
	Version History	Cronologia versioni
	Vertical	Verticale
	Word Left	Parola a sinistra
	Word Right	Parola a destra
	Print	Stampa
	Print Layout	Layout di stampa
	Web Layout	Layout Web
	Draft	Bozza
	Read Mode	Modalità lettura
	Zoom	Zoom
	One Page	Una pagina
	Multiple Pages	Più pagine
	Page Width	Larghezza pagina
	Ruler	Righello
	Gridlines	Griglia
	Navigation Pane	Riquadro di spostamento
	Table	Tabella
	Picture	Immagine
	Hyperlink	Collegamento ipertestuale
	Bookmark	Segnalibro
	Comment	Commento
	Header	Intestazione
	Footer	Piè di pagina
	Page Number	Numero di pagina
	Symbol	Simbolo
	Word Count	Conteggio parole
	Track Changes	Revisioni
	Accept	Accetta
	Reject	Rifiuta
	Spelling & Grammar	Controllo ortografia e grammatica
	Margins	Margini
	Orientation	Orientamento
	Size	Dimensioni
	Columns	Colonne
	Breaks	Interruzioni
	Line Numbers	Numeri di riga
	Hyphenation	Sillabazione
	Indent	Rientro
	Spacing	Spaziatura
	Bullets	Elenco puntato
	Numbering	Elenco numerato
	Align Left	Allinea a sinistra
	Center	Al centro
	Align Right	Allinea a destra
	Justify	Giustifica
	Line and Paragraph Spacing	Interlinea e spaziatura paragrafo
	Shading	Sfondo
	Borders	Bordi
	Show/Hide ¶	Mostra tutto ¶
	Cancel	Annulla
	OK	OK
	Don't Save	Non salvare
	Do you want to save the changes to {name}?	Salvare le modifiche a {name}?
	Password	Password
# The font lists.
	Recently Used Fonts	Tipi di carattere usati di recente
	All Fonts	Tutti i tipi di carattere
# The read-mode page bar.
	Previous Page	Pagina precedente
	Next Page	Pagina successiva
	Edit Document	Modifica documento
# The ribbon's groups and the places the hints name.
	Accessibility	Accessibilità
	Adjust	Regola
	Advanced	Avanzate
	Agents	Agenti
	Alignment	Allineamento
	Arrange	Disponi
	Asian Typography	Tipografia asiatica
	Captions	Didascalie
	Cell Size	Dimensioni cella
	Changes	Modifiche
	Citations	Citazioni
	Comments	Commenti
	Conversions	Conversioni
	Dark Mode	Modalità scura
	Data	Dati
	Document Formatting	Formattazione documento
	Document Grid	Griglia del documento
	Footnotes	Note a piè di pagina
	Header & Footer	Intestazione e piè di pagina
	Immersive	Immersiva
	Insert Shapes	Inserisci forme
	Line Spacing	Interlinea
	Line and Page Breaks	Distribuzione testo
	Links	Collegamenti
	Merge	Unisci
	Organizer	Organizzatore
	Outline Tools	Strumenti struttura
	Outlining	Struttura
	Page Background	Sfondo pagina
	Page Movement	Spostamento pagina
	Page Setup	Imposta pagina
	Picture Format	Formato immagine
	Picture Styles	Stili immagine
	Proofing	Strumenti di correzione
	Protect	Proteggi
	Quick Access Toolbar	Barra di accesso rapido
	Reading	Lettura
	Rows & Columns	Righe e colonne
	Selection	Selezione
	Shape Format	Formato forma
	Shape Styles	Stili forma
	Show	Mostra
	Speech	Voce
	Structures	Strutture
	Style Inspector	Controllo stile
	Symbols	Simboli
	Table Design	Progettazione tabella
	Table Layout	Layout tabella
	Table Style Options	Opzioni stile tabella
	Table Styles	Stili tabella
	Tables	Tabelle
	Templates	Modelli
	Templates and Add-ins	Modelli e componenti aggiuntivi
	Text	Testo
	Text Effects	Effetti di testo
	Title Bar	Barra del titolo
	Tools	Strumenti
	Tracking	Rilevamento
	Views	Visualizzazioni
	Window	Finestra
# The colour menus and More Colors.
	More Colors…	Altri colori…
	More Colors	Altri colori
	Recent Colors	Colori recenti
	Hex	Esadecimale
	Hue	Tonalità
	Saturation	Saturazione
	Lightness	Luminosità
	Add Chart Element	Aggiungi elemento grafico
	Chart Design	Progettazione grafico
	Chart Layouts	Layout grafici
	Create Graphic	Crea elemento grafico
	Illustrations	Illustrazioni
	Layouts	Layout
	Reset	Reimposta
	SmartArt Design	Progettazione SmartArt
	SmartArt Styles	Stili SmartArt
	Type	Tipo
# The Compare and Combine dialogs.
	Revised	Rivisto
	Show In	Mostra in
	Moves	Spostamenti
	Formatting	Formattazione
	Case Changes	Modifiche maiuscole/minuscole
	White Space	Spazi vuoti
	Headers Footers	Intestazioni e piè di pagina
	Text Boxes	Caselle di testo
	Fields	Campi
	Combine	Combina
# The reference dialogs.
	See	Vedi
# Mailings, references, ink and controls.
	Citations & Bibliography	Citazioni e bibliografia
	Controls	Controlli
	Convert	Converti
	Create	Crea
	Finish	Fine
	General	Generale
	Index	Indice
	Ink	Input penna
	Pens	Penne
	Replay	Riproduzione
	Research	Ricerca
	Table of Authorities	Indice delle autorità
	WordArt Styles	Stili WordArt
	Write & Insert Fields	Scrivi e inserisci campi
	Stroke {n} of {total}	Tratto {n} di {total}
	Click a border between two cells to merge them. Esc stops.	Fai clic su un bordo tra due celle per unirle. Esc per terminare.
	Drag a rectangle to draw a table, or a line across cells to split them. Esc stops.	Trascina un rettangolo per disegnare una tabella, o una linea attraverso le celle per dividerle. Esc per terminare.
	Rewind	Riavvolgi
	Play	Riproduci
	Pause	Pausa
	Forward	Avanti
# Comment and revision balloons beside the pages, and the descriptions of formatting changes.
	Formatted	Formattato
	Moved from	Spostato da
	Moved to	Spostato a
	Deleted	Eliminato
	Resolved	Risolto
	Reply	Rispondi
	Resolve	Risolvi
	Reopen	Riapri
	Write a reply	Scrivi una risposta
	Add a comment	Aggiungi un commento
	{n} pt	{n} pt
	Not {name}	Non {name}
	{n} lines	{n} righe
	Level {n}	Livello {n}
	Body Text	Corpo del testo
	Centered	Centrato
	Justified	Giustificato
	Distributed	Distribuito
	At least {n}	Almeno {n}
	Exactly {n}	Esatta {n}
	All caps	Maiuscole
	Tabs	Tabulazioni
	Right-to-left	Da destra a sinistra
	Font color	Colore carattere
	Scale	Proporzioni
	Style	Stile
	Character spacing	Spaziatura caratteri
	Drop cap	Capolettera
	Raised/lowered	Alzato/abbassato
	Keep with next	Mantieni con il successivo
	Highlight	Evidenziazione
	Small caps	Maiuscoletto
	Keep lines together	Mantieni assieme le righe
	Left indent	Rientro sinistro
	Space after	Spaziatura dopo
	Right indent	Rientro destro
	First line	Prima riga
	Space before	Spaziatura prima
	Line spacing	Interlinea
	Double strikethrough	Barrato doppio
	Widow/Orphan control	Controlla righe isolate
	Outline level	Livello struttura
	Mirror indents	Rientri speculari
	In margin	Nel margine
	Underline color	Colore sottolineatura
	Page break before	Anteponi interruzione
	Don't hyphenate	Non sillabare
	Distance from text	Distanza dal testo
	Don't add space between paragraphs of the same style	Non aggiungere spazio tra paragrafi dello stesso stile
	Suppress line numbers	Elimina numeri di riga
# The content-control drop-downs and the control properties dialog.
	January	Gennaio
	February	Febbraio
	March	Marzo
	April	Aprile
	May	Maggio
	June	Giugno
	July	Luglio
	August	Agosto
	September	Settembre
	October	Ottobre
	November	Novembre
	December	Dicembre
	Su	Do
	Mo	Lu
	Tu	Ma
	We	Me
	Th	Gi
	Fr	Ve
	Sa	Sa
	Today	Oggi
	No entries	Nessuna voce
	Put the caret in a content control first.	Metti prima il cursore in un controllo contenuto.
# The rulers.
	Left Margin	Margine sinistro
	Right Margin	Margine destro
	Top Margin	Margine superiore
	Bottom Margin	Margine inferiore
	Decimal	Decimale
	Bar	Barra
	Clear	Cancella
	Table Column Width	Larghezza colonna tabella
	Waiting for Zotero…	In attesa di Zotero…
# The vertical ruler's table rows.
	Table Row Height	Altezza riga tabella
# The fields of the reference, notes and envelopes dialogs.
	Chapter	Capitolo
	Tab Leader	Carattere di riempimento
	Page Numbers	Numeri di pagina
	Right Align	Allinea a destra
	Hyperlinks	Collegamenti ipertestuali
	Heading Styles	Stili titolo
	Outline Levels	Livelli struttura
	Tc Fields	Campi TC
	Levels	Livelli
	Style Levels	Livelli degli stili
	Entry Layout	Disposizione voci
	Headings	Intestazioni
	Entry	Voce
	Subentry	Sottovoce
	Option	Opzione
	Cross Reference	Riferimento incrociato
	Bookmarks	Segnalibri
	Note	Nota
	Count	Numero
	To	Tipo di riferimento
	Targets	Destinazioni
	Target	Destinazione
	Template	Modello
	Link Styles	Aggiorna automaticamente gli stili
	Footnote Pos	Posizione note a piè di pagina
	Endnote Pos	Posizione note di chiusura
	Footnote Num Fmt	Formato numeri note a piè di pagina
	Endnote Num Fmt	Formato numeri note di chiusura
	Footnote Num Restart	Ricomincia numerazione note a piè di pagina
	Endnote Num Restart	Ricomincia numerazione note di chiusura
	Footnote Num Start	Inizia note a piè di pagina da
	Endnote Num Start	Inizia note di chiusura da
	Custom Mark	Simbolo personalizzato
	Use Custom Mark	Usa simbolo personalizzato
	Whole Document	Intero documento
	Label	Etichetta
	Format	Formato
	Separator	Separatore
	Exclude Label	Escludi etichetta
	Include Chapter	Includi numero di capitolo
	Update Fields	Aggiorna campi
	Delivery	Indirizzo destinatario
	Return	Indirizzo mittente
	Add	Aggiungi
	Kind	Tipo
	Show All Fields	Mostra tutti i campi
	Corporate Author	Autore aziendale
	Product	Prodotto
	From Recipients	Dall'elenco destinatari
	Single	Singolo
	Row	Riga
	Col	Colonna
# The layout and review dialogs' opening states.
	Auto	Automatica
	Put the caret in a table first.	Metti prima il cursore in una tabella.
	Select a picture or shape first.	Seleziona prima un'immagine o una forma.
# Cropping on the page and linking text boxes.
	select a picture first	seleziona prima un'immagine
	Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes	Il ritaglio sulla pagina funziona solo con immagini non ruotate: imposta prima la rotazione a 0° o usa le caselle di ritaglio
	Not linked: click a text box	Non collegata: fai clic su una casella di testo
	select a text box that isn't linked yet first	seleziona prima una casella di testo non ancora collegata
# The Picture Format and Shape Format tabs.
	Remove Background	Rimuovi sfondo
	Corrections	Correzioni
	Color	Colore
	Artistic Effects	Effetti artistici
	Transparency	Trasparenza
	Compress Pictures	Comprimi immagini
	Change Picture	Cambia immagine
	Reset Picture	Reimposta immagine
	Picture Border	Bordo immagine
	Alt Text	Testo alternativo
	Crop	Ritaglia
	Change Shape	Cambia forma
	Connect Shapes	Connetti forme
	Shape Fill	Riempimento forma
	Shape Outline	Contorno forma
	Shape Effects	Effetti forma
	Text Fill	Riempimento testo
	Text Outline	Contorno testo
	Transform	Trasforma
	Align Text	Allinea testo
	Create Link	Crea collegamento
	Break Link	Interrompi collegamento
	Fit	Adatta
	Expand	Espandi
	Scale Drawing	Ridimensiona disegno
	Change Picture…	Cambia immagine…
	Size and Crop…	Dimensioni e ritaglio…
	Insert Caption…	Inserisci didascalia…
# The dialogs' titles.
	Insert Table	Inserisci tabella
	Create New Style	Crea nuovo stile
	Modify Style	Modifica stile
	Manage Styles	Gestisci stili
	Recovered Documents	Documenti recuperati
	Mail Merge Recipients	Destinatari stampa unione
	Select Table	Seleziona tabella
	Field Code	Codice di campo
	Checking and Reporting Errors	Controllo e segnalazione errori
	Table Properties	Proprietà tabella
	Table Options	Opzioni tabella
	Define New List	Definisci nuovo elenco
	Track Changes Options	Opzioni revisioni
	Customize Keyboard	Personalizza tastiera
	Content Control Properties	Proprietà controllo contenuto
	Footnote and Endnote	Note a piè di pagina e di chiusura
	Field	Campo
	Choose a SmartArt Graphic	Scegli elemento grafico SmartArt
	Chart Data	Dati del grafico
	Caption	Didascalia
	Caption Numbering	Numerazione didascalie
	New Label	Nuova etichetta
	Table of Contents Options	Opzioni sommario
	Table of Contents Styles	Stili del sommario
	Source Manager	Gestione fonti
	Manual Hyphenation	Sillabazione manuale
	Convert Text to Table	Converti testo in tabella
	Picture Size	Dimensioni immagine
	AutoCorrect	Correzione automatica
	About	Informazioni
	Insert Chart	Inserisci grafico
	Insert Word Field: IF	Inserisci campo Word: IF
	New Table Style	Nuovo stile tabella
	Customize Ribbon	Personalizza barra multifunzione
	Create Source	Crea fonte
	Contributors	Collaboratori
	Models	Modelli
	Change Chart Type	Cambia tipo di grafico
	Insert Word Field: SKIPIF	Inserisci campo Word: SKIPIF
	Modify Table Style	Modifica stile tabella
	Customize Quick Access Toolbar	Personalizza barra di accesso rapido
	Edit Source	Modifica fonte
	Edit Field Code	Modifica codice di campo
	New Recipient List	Nuovo elenco destinatari
	Below selected item	Sotto l'elemento selezionato
	Above selected item	Sopra l'elemento selezionato
	Clustered Column	Colonne raggruppate
	Stacked Column	Colonne in pila
	Clustered Bar	Barre raggruppate
	Stacked Bar	Barre in pila
	Area	Area
	Pie	Torta
	Doughnut	Anello
	Scatter	Dispersione
# The context menu's submenus: synonyms, wrapping and the table entries.
	Synonyms	Sinonimi
	Insert Columns to the Left	Inserisci colonne a sinistra
	Insert Columns to the Right	Inserisci colonne a destra
	Insert Rows Above	Inserisci righe sopra
	Insert Rows Below	Inserisci righe sotto
	Delete Cells	Elimina celle
	Delete Columns	Elimina colonne
	Delete Rows	Elimina righe
	Delete Table	Elimina tabella
	AutoFit Contents	Adatta al contenuto
	AutoFit Window	Adatta alla finestra
	Fixed Column Width	Larghezza colonne fissa
	In Line with Text	In linea con il testo
	Square	Incorniciato
	Tight	Ravvicinato
	Through	All'interno
	Top and Bottom	Sopra e sotto
	Behind Text	Dietro al testo
	In Front of Text	Davanti al testo
	Move with Text	Sposta con il testo
	Fix Position on Page	Fissa la posizione nella pagina
	Table Properties…	Proprietà tabella…
# The form dialogs: paragraph, page setup, tables, tabs, borders, lists, fields and the customisation dialogs.
	Indents and Spacing	Rientri e spaziatura
	Before	Prima
	After	Dopo
	Apply East Asian rules to first and last characters	Applica le regole dell'Asia orientale al primo e all'ultimo carattere
	Allow Latin text to wrap in the middle of a word	Consenti di mandare a capo il testo latino a metà parola
	Allow punctuation to extend past the border	Consenti alla punteggiatura di superare il bordo
	Allow hanging punctuation at the start of a line	Consenti la punteggiatura sporgente a inizio riga
	Space between Asian and Latin text	Spazio tra testo asiatico e latino
	Space between Asian text and numbers	Spazio tra testo asiatico e numeri
	Paper	Carta
	Top	Superiore
	Bottom	Inferiore
	Gutter	Rilegatura
	Portrait	Verticale
	Landscape	Orizzontale
	Mirror margins	Margini simmetrici
	Width	Larghezza
	Height	Altezza
	Section start	Inizio sezione
	New page	Nuova pagina
	Continuous	Continua
	Even page	Pagina pari
	Odd page	Pagina dispari
	New column	Nuova colonna
	Different first page	Prima pagina diversa
	Vertical alignment	Allineamento verticale
	Lines per page	Righe per pagina
	Characters per line	Caratteri per riga
	Bookmark name	Nome segnalibro
	Action	Azione
	Special Characters	Caratteri speciali
	Character code	Codice carattere
	Categories	Categorie
	Field names	Nomi campo
	Date formats	Formati data
	(none)	(nessuno)
	1, 2, 3, ...	1, 2, 3, ...
	a, b, c, ...	a, b, c, ...
	A, B, C, ...	A, B, C, ...
	i, ii, iii, ...	i, ii, iii, ...
	I, II, III, ...	I, II, III, ...
	Field name	Nome campo
	Style name	Nome stile
	Switches	Opzioni
	Identifier	Identificatore
	Preserve formatting during updates	Mantieni la formattazione durante gli aggiornamenti
	Field codes	Codici di campo
	Column	Colonna
	Cell	Cella
	Preferred width	Larghezza preferita
	Right-to-left table	Tabella da destra a sinistra
	Specify height	Specifica altezza
	Row height is	L'altezza della riga è
	At least	Minima
	Exactly	Esatta
	Allow row to break across pages	Consenti la divisione delle righe tra le pagine
	Repeat as header row at the top of each page	Ripeti come riga di intestazione all'inizio di ogni pagina
	Tab stop position	Posizione tabulazione
	Leader	Carattere di riempimento
	None	Nessuno
	Dots	Punti
	Dashes	Trattini
	Line	Linea
	Middle dots	Punti centrali
	Default tab stops	Tabulazioni predefinite
	Page Border	Bordo pagina
	Fill	Riempimento
	Level	Livello
	Number style	Stile numero
	01, 02, 03, ...	01, 02, 03, ...
	1st, 2nd, 3rd, ...	1°, 2°, 3°, ...
	Bullet	Punto elenco
	Number format	Formato numero
	Start at	Inizia da
	Restart list after	Ricomincia l'elenco dopo
	Link level to style	Collega il livello allo stile
	Number alignment	Allineamento numero
	Aligned at	Allineato a
	Text indent at	Rientro testo a
	Follow number with	Dopo il numero
	Tab character	Carattere di tabulazione
	Space	Spazio
	Nothing	Niente
	Add tab stop at	Aggiungi tabulazione a
	Tab stop at	Tabulazione a
	Legal style numbering	Numerazione in stile legale
	Number of columns	Numero di colonne
	Equal column width	Colonne di uguale larghezza
	Line between	Linea tra colonne
	This section	Questa sezione
	Whole document	Tutto il documento
	Selected text	Testo selezionato
	Apply to	Applica a
	Width and spacing	Larghezza e spaziatura
	Dropped	Interno
	Lines to drop	Righe di ingombro
	Double underline	Sottolineatura doppia
	Color only	Solo colore
	Caret	Accento circonflesso
	Markup	Markup
	Insertions and Deletions	Inserimenti ed eliminazioni
	Balloons	Fumetti
	Show revisions in balloons	Mostra le revisioni nei fumetti
	Show all revisions inline	Mostra tutte le revisioni in linea
	Show only comments and formatting in balloons	Mostra solo commenti e formattazione nei fumetti
	In the margin	Nel margine
	When selected	Quando selezionato
	Insertions	Inserimenti
	Deletions	Eliminazioni
	Changed lines	Righe modificate
	Outside border	Bordo esterno
	Left border	Bordo sinistro
	Right border	Bordo destro
	Track formatting	Rileva formattazione
	Current keys	Tasti correnti
	Press new shortcut key	Premi la nuova scelta rapida
	Main Tabs	Schede principali
	Choose commands from	Scegli comandi da
	Double	Doppio
	Dotted	Punteggiato
	Dashed	Tratteggiato
	Thick	Spesso
	Triple	Triplo
	Dot Dash	Punto linea
	Wave	Onda
	Setting	Impostazione
	Diagonal	Diagonale
	Box	Riquadro
	3-D	3D
	Custom	Personalizzato
	Preview	Anteprima
	The dialog's values are not complete.	I valori della finestra non sono completi.
	(no style)	(nessuno stile)
# The customise dialogs' command lists and the field dialog's categories.
	(All)	(Tutte)
	Date and Time	Data e ora
	Document Information	Informazioni sul documento
	Index and Tables	Indici e sommari
	Links and References	Collegamenti e riferimenti
	Mail Merge	Stampa unione
	Zotero	Zotero
	1.5 Line Spacing	Interlinea 1,5
	Accept All Changes	Accetta tutte le revisioni
	Accessibility Pane	Riquadro Accessibilità
	Add Object to Selection	Aggiungi oggetto alla selezione
	Add to Dictionary	Aggiungi al dizionario
	Add to Style Gallery	Aggiungi alla raccolta stili
	Alt Text Pane	Riquadro Testo alternativo
	Apply Style	Applica stile
	Apply Styles	Applica stili
	Attach Template	Collega modello
	AutoCorrect Options	Opzioni correzione automatica
	AutoText	Glossario
	Automatically Update Document Styles	Aggiorna automaticamente stili documento
	Building Block Gallery Content Control	Controllo contenuto raccolta blocchi predefiniti
	Change	Cambia
	Change List Level	Cambia livello elenco
	Check Box Content Control	Controllo contenuto casella di controllo
	Check Spelling as You Type	Controlla ortografia durante la digitazione
	Choose List Item	Scegli elemento elenco
	Clear Formatting Level	Livello cancella formattazione
	Colors	Colori
	Combo Box Content Control	Controllo contenuto casella combinata
	Comments Pane	Riquadro Commenti
	Content Control at Selection	Controllo contenuto nella selezione
	Convert Notes	Converti note
	Convert to Shapes	Converti in forme
	Copy Styles	Copia stili
	Copy to	Copia in
	Date Picker Content Control	Controllo contenuto selezione data
	Define New Bullet	Definisci nuovo punto elenco
	Define New Multilevel List	Definisci nuovo elenco a più livelli
	Define New Number Format	Definisci nuovo formato numero
	Delete Bookmark	Elimina segnalibro
	Delete Selected Ink	Elimina input penna selezionato
	Delete Style	Elimina stile
	Demote	Abbassa di livello
	Design Mode	Modalità progettazione
	Detach Template	Scollega modello
	Document Property	Proprietà documento
	Double Spacing	Interlinea doppia
	Draw Ink	Disegna input penna
	Drop-Down List Content Control	Controllo contenuto elenco a discesa
	Edit Comment	Modifica commento
	Edit Footer	Modifica piè di pagina
	Edit Header	Modifica intestazione
	Erase Ink	Cancella input penna
	Export PDF	Esporta PDF
	Export Page as PNG	Esporta pagina come PNG
	Field Codes	Codici di campo
	Filter Recipients	Filtra destinatari
	Format Page Numbers	Formato numeri di pagina
	Grow Font 1 Point	Aumenta carattere di 1 punto
	Hanging Indent	Rientro sporgente
	Heading 1	Titolo 1
	Heading 2	Titolo 2
	Heading 3	Titolo 3
	Hide White Space	Nascondi spazio vuoto
	Horizontal Line	Linea orizzontale
	Ignore All	Ignora tutto
	Indents	Rientri
	Insert Date Field	Inserisci campo data
	Insert Page Field	Inserisci campo pagina
	Insert Time Field	Inserisci campo ora
	Inspect Document	Ispeziona documento
	Inspect Styles at Selection	Controlla stili nella selezione
	Interface Theme	Tema dell'interfaccia
	Keep Lines Together	Mantieni assieme le righe
	Keep with Next	Mantieni con il successivo
	Lasso Select	Selezione con lazo
	Left-to-Right Text Direction	Direzione testo da sinistra a destra
	List Definition	Definizione elenco
	Lock Fields	Blocca campi
	Move Paragraph Down	Sposta paragrafo in basso
	Move Paragraph Up	Sposta paragrafo in alto
	Move Selected Ink	Sposta input penna selezionato
	Move or Resize	Sposta o ridimensiona
	Multilevel List Library	Raccolta elenchi a più livelli
	Next Change	Revisione successiva
	Next Field	Campo successivo
	Next Sentence	Frase successiva
	Normal Style	Stile Normale
	Nudge	Sposta di poco
	Numerals	Cifre
	Outline Level	Livello struttura
	Page Break Before	Anteponi interruzione
	Paragraph Settings	Impostazioni paragrafo
	Picture Content Control	Controllo contenuto immagine
	Plain Text Content Control	Controllo contenuto testo normale
	Play/Pause	Riproduci/Pausa
	Previous Change	Revisione precedente
	Previous Field	Campo precedente
	Previous Sentence	Frase precedente
	Print Markup	Stampa revisioni
	Promote	Alza di livello
	Proofing Issues	Problemi di correzione
	Quick Tables	Tabelle veloci
	Read Aloud Status	Stato lettura ad alta voce
	Reading Speed	Velocità di lettura
	Recolor Selected Ink	Ricolora input penna selezionato
	Record Macro	Registra macro
	Reduce Hanging Indent	Riduci rientro sporgente
	Reject All Changes	Rifiuta tutte le revisioni
	Remove Content Control	Rimuovi controllo contenuto
	Remove Footer	Rimuovi piè di pagina
	Remove Header	Rimuovi intestazione
	Remove Hyperlink	Rimuovi collegamento ipertestuale
	Remove Pen	Rimuovi penna
	Remove Table of Contents	Rimuovi sommario
	Rename Style	Rinomina stile
	Repeating Section Content Control	Controllo contenuto sezione ripetuta
	Reset Paragraph Formatting	Reimposta formattazione paragrafo
	Restart at 1	Ricomincia da 1
	Rich Text Content Control	Controllo contenuto RTF
	Right-to-Left Section	Sezione da destra a sinistra
	Right-to-Left Text Direction	Direzione testo da destra a sinistra
	Rotation	Rotazione
	Section Properties	Proprietà sezione
	Select Objects	Seleziona oggetti
	Selected Fields	Campi selezionati
	Set Date	Imposta data
	Set Numbering Value	Imposta valore di numerazione
	Set Paragraph Formatting	Imposta formattazione paragrafo
	Show Markup	Mostra revisioni
	Show or Hide Style	Mostra o nascondi stile
	Shrink Font 1 Point	Riduci carattere di 1 punto
	Single Spacing	Interlinea singola
	Skip Citations and Bibliography	Salta citazioni e bibliografia
	Sort Recipients	Ordina destinatari
	Spelling Suggestions	Suggerimenti ortografici
	Spreadsheet Table	Tabella di foglio di calcolo
	Stop Reading	Interrompi lettura
	Style Set	Set di stili
	Styles Pane	Riquadro Stili
	Text from File	Testo da file
	Theme List	Elenco temi
	Toggle Check Box	Attiva/disattiva casella di controllo
	Toggle Field Codes	Attiva/disattiva codici di campo
	Ungroup	Separa
	Unlink Fields	Scollega campi
	Unlock Fields	Sblocca campi
	Update Field	Aggiorna campo
	Update Style to Match Selection	Aggiorna stile in base alla selezione
	Update Styles from Template	Aggiorna stili dal modello
	User Name	Nome utente
	Vertical Alignment	Allineamento verticale
	View State	Stato visualizzazione
	Widow/Orphan Control	Controlla righe isolate
	Wrap Text Sides	Lati del testo a capo
	Zoom In	Aumenta zoom
	Zoom Out	Riduci zoom
	Remove	Rimuovi
	Document Text	Testo del documento
	Layout Summary	Riepilogo layout
	Paragraph Details	Dettagli paragrafo
	Replace Document Text	Sostituisci testo del documento
	Chart Title	Titolo del grafico
	Data Labels	Etichette dati
	Edit Data	Modifica dati
	Legend	Legenda
	Column Selection	Selezione colonna
	Shift+Tab	Maiusc+Tab
	Change Structure	Cambia struttura
	Change to Display	Cambia in Visualizzato
	Change to Inline	Cambia in In linea
	Professional	Professionale
	Linear	Lineare
	Close Equation	Chiudi equazione
	Delete Back in Equation	Elimina indietro nell'equazione
	Delete in Equation	Elimina nell'equazione
	Edit Equation	Modifica equazione
	Enter in Equation	Invio nell'equazione
	Equation Gallery	Raccolta equazioni
	Equation Info	Informazioni equazione
	Equation Number	Numero equazione
	Input Format	Formato di input
	Insert Structure	Inserisci struttura
	Insert Symbol	Inserisci simbolo
	Justification	Giustificazione
	Leave Equation	Esci dall'equazione
	Move in Equation	Spostati nell'equazione
	Normal Text	Testo normale
	Set Equation	Imposta equazione
	Structure Actions	Azioni struttura
	Type in Equation	Digita nell'equazione
	Close Header and Footer	Chiudi intestazione e piè di pagina
	Different First Page	Diversi per la prima pagina
	Different Odd & Even Pages	Diversi per pari e dispari
	Header/Footer Position	Posizione intestazione/piè di pagina
	Link to Previous	Collega al precedente
	Next Section	Sezione successiva
	Previous Section	Sezione precedente
	Close Outline View	Chiudi visualizzazione Struttura
	Collapse	Comprimi
	Demote to Body Text	Abbassa a corpo del testo
	Expand or Collapse Heading	Espandi o comprimi titolo
	Move Down	Sposta giù
	Move Up	Sposta su
	Outline State	Stato struttura
	Promote to Heading 1	Alza a Titolo 1
	Select Heading and Content	Seleziona titolo e contenuto
	Show All Levels	Mostra tutti i livelli
	Show First Line Only	Mostra solo la prima riga
	Show Level	Mostra livello
	Show Level 1	Mostra livello 1
	Show Level 2	Mostra livello 2
	Show Level 3	Mostra livello 3
	Show Level 4	Mostra livello 4
	Show Level 5	Mostra livello 5
	Show Level 6	Mostra livello 6
	Show Level 7	Mostra livello 7
	Show Level 8	Mostra livello 8
	Show Level 9	Mostra livello 9
	Show Text Formatting	Mostra formattazione testo
	Icon Color	Colore icona
	Reading Column Width	Larghezza colonna di lettura
	Reading Line Spacing	Interlinea di lettura
	Reading Text Size	Dimensione testo di lettura
	Canvas Member	Membro dell'area di disegno
	Add Shape	Aggiungi forma
	Change Colors	Cambia colori
	Change Layout	Cambia layout
	Edit Items	Modifica elementi
	Reset Graphic	Reimposta elemento grafico
	Text Pane	Riquadro di testo
	Delete Table Style	Elimina stile tabella
	AutoFit Column by Double-Clicking	Adatta colonna con doppio clic
	Cell Margins	Margini cella
	Insert Row or Column by Clicking	Inserisci riga o colonna con un clic
	Move Table by Dragging	Sposta tabella trascinando
	Resize Table by Dragging	Ridimensiona tabella trascinando
	Right-to-Left Table	Tabella da destra a sinistra
	Select Cell	Seleziona cella
	Select Column	Seleziona colonna
	Select Row	Seleziona riga
	Select Table Cells by Clicking	Seleziona celle con un clic
	Search	Cerca
	Between	Tra i paragrafi
	Recipients	Destinatari
	First Name	Nome
	Last Name	Cognome
	Address	Indirizzo
	City	Città
	Postal Code	CAP
	Compare to	Confronta con
	Insert this text	Inserisci questo testo
	Otherwise insert this text	Altrimenti inserisci questo testo
# The about, chart data, field code, merge field, find recipient, enclose, command search and manage styles dialogs; recipient sort and filter; table style borders.
	Blank document	Documento vuoto
	Sample document	Documento di esempio
	Letter	Lettera
	Resume	Curriculum
	Report	Relazione
	The word processor of Tavix	L'elaboratore di testi di Tavix
	Select a chart first.	Seleziona prima un grafico.
	{value} is not a number.	{value} non è un numero.
	Filter	Filtro
	Sort by	Ordina per
	Descending	Decrescente
	Filter rules	Regole di filtro
	And / Or	E / O
	And	E
	Or	O
	Comparison	Confronto
	Equal to	Uguale a
	Not equal to	Diverso da
	Less than	Minore di
	Greater than	Maggiore di
	Less than or equal	Minore o uguale a
	Greater than or equal	Maggiore o uguale a
	Is blank	È vuoto
	Is not blank	Non è vuoto
	Contains	Contiene
	Does not contain	Non contiene
	Top border	Bordo superiore
	Bottom border	Bordo inferiore
	Inside horizontal border	Bordo orizzontale interno
	Inside vertical border	Bordo verticale interno
	Border style	Stile bordo
	Border width	Spessore bordo
	Border color	Colore bordo
	Program	Programma
	Description	Descrizione
	Interface language	Lingua dell'interfaccia
	People who worked on this document	Persone che hanno lavorato al documento
	Document models	Modelli di documento
	Chart type	Tipo di grafico
	Series name	Nome serie
	Field options	Opzioni del campo
	Shrink text	Riduci testo
	Enlarge symbol	Ingrandisci simbolo
	Enclosure	Racchiudi in
	Circle	Cerchio
	Triangle	Triangolo
	Diamond	Rombo
	Only the commands available now	Solo i comandi disponibili ora
	Sort alphabetically	Ordina alfabeticamente
	Show in the Styles gallery	Mostra nella raccolta Stili
	Hide from the style lists	Nascondi dagli elenchi di stili
# The word count, caption, cross-reference, mark entry, table of contents, table sort, organizer, AutoCorrect and content control forms.
	Above/below	Sopra/sotto
	Add words to the first letter exceptions	Aggiungi parole alle eccezioni della prima lettera
	Add words to the initial caps exceptions	Aggiungi parole alle eccezioni delle iniziali maiuscole
	Allow carriage returns (multiple paragraphs)	Consenti ritorni a capo (più paragrafi)
	AutoFormat As You Type	Formattazione automatica durante la digitazione
	Automatic bulleted lists	Elenchi puntati automatici
	Automatic numbered lists	Elenchi numerati automatici
	Border lines	Linee bordo
	Capitalize first letter of sentences	Maiuscola all'inizio delle frasi
	Capitalize first letter of table cells	Maiuscola all'inizio delle celle di tabella
	Capitalize names of days	Maiuscola per i nomi dei giorni
	Characters (no spaces)	Caratteri (spazi esclusi)
	Characters (with spaces)	Caratteri (spazi inclusi)
	Checked symbol	Simbolo selezionato
	Content control cannot be deleted	Il controllo contenuto non può essere eliminato
	Contents cannot be edited	Il contenuto non può essere modificato
	Correct TWo INitial CApitals	Correggi DUe MAiuscole iniziali
	Correct accidental usage of cAPS LOCK key	Correggi l'uso accidentale del tasto bLOC MAIUSC
	Current page	Pagina corrente
	Date format	Formato data
	Display name	Nome visualizzato
	Drop-down list	Elenco a discesa
	Entries	Voci
	Exclude label from caption	Escludi etichetta dalla didascalia
	Figure	Figura
	For which	Per quale
	Fractions (1/2) with fraction character	Frazioni (1/2) con caratteri frazione
	Heading	Titolo
	Hyphens (--) with dash	Trattini (--) con lineetta
	Include textboxes, footnotes and endnotes	Includi caselle di testo, note a piè di pagina e note di chiusura
	Insert reference to	Inserisci riferimento a
	Internet and network paths with hyperlinks	Percorsi Internet e di rete con collegamenti ipertestuali
	Lines	Righe
	Main entry	Voce principale
	My list has a header row	L'elenco ha una riga di intestazione
	Number	Numero
	Ordinals (1st) with superscript	Ordinali (1°) in apice
	Page number	Numero di pagina
	Page range	Intervallo di pagine
	Paragraphs	Paragrafi
	Placeholder text	Testo segnaposto
	Reference type	Tipo di riferimento
	Remove content control when contents are edited	Rimuovi il controllo contenuto quando il contenuto viene modificato
	Replace text as you type	Sostituisci il testo durante la digitazione
	Right align page numbers	Allinea a destra i numeri di pagina
	Show page numbers	Mostra numeri di pagina
	Straight quotes with smart quotes	Virgolette semplici con virgolette inglesi
	Styles of the file	Stili del file
	Tag	Tag
	Unchecked symbol	Simbolo non selezionato
	Update fields	Aggiorna i campi
	Use AutoCorrect	Usa correzione automatica
	Use hyperlinks instead of page numbers	Usa collegamenti ipertestuali invece dei numeri di pagina
	Value	Valore
	With	Con
	Words	Parole
# The Margins and Multilevel List drop-downs, and the dialogs reached from Paragraph and Customize Ribbon.
	Normal	Normale
	Narrow	Stretto
	Moderate	Moderato
	Wide	Largo
	Mirrored	Speculare
	Office 2003 Default	Predefinito Office 2003
	Custom Margins…	Margini personalizzati…
	Define New Multilevel List…	Definisci nuovo elenco a più livelli…
	Keyboard shortcuts: Customize…	Scelte rapide da tastiera: Personalizza…
	Field…	Campo…
	Single line	Linea singola
# The panes, Find and Replace, printing, AutoSave and the engine's notes on the status line.
	Line Spacing Options…	Opzioni interlinea…
	Add Space Before Paragraph	Aggiungi spazio prima del paragrafo
	Remove Space After Paragraph	Rimuovi spazio dopo il paragrafo
	Table {columns}x{rows}	Tabella {columns}x{rows}
	Insert Table…	Inserisci tabella…
	Convert Text to Table…	Converti testo in tabella…
	printing to the system print dialog isn't available here; export a PDF instead	la stampa tramite la finestra di stampa del sistema non è disponibile qui; esporta invece un PDF
	Select an available printer in File > Print before submitting.	Seleziona una stampante disponibile in File > Stampa prima di inviare.
	collate must be a boolean	fascicola deve essere vero o falso
	print settings must be an object	le impostazioni di stampa devono essere un oggetto
	copies must be an integer from 1 to 999	le copie devono essere un numero intero da 1 a 999
	Print failed: {error}	Stampa non riuscita: {error}
	Submitting print job…	Invio del processo di stampa…
	Opening print dialog…	Apertura della finestra di stampa…
	unknown print setting; use printer, copies, duplex, grayscale or refresh	impostazione di stampa sconosciuta; usa stampante, copie, fronte/retro, scala di grigi o aggiorna
	wait for the active print submission before changing settings	attendi la fine dell'invio di stampa in corso prima di cambiare le impostazioni
	printer must be a name from the discovered list	la stampante deve essere una di quelle trovate
	duplex must be printerDefault, off, longEdge or shortEdge	fronte/retro deve essere predefinito della stampante, disattivato, lato lungo o lato corto
	grayscale must be a boolean	la scala di grigi deve essere vero o falso
	refresh must be a boolean	aggiorna deve essere vero o falso
	native printer discovery is unavailable here	la ricerca delle stampanti del sistema non è disponibile qui
	printer discovery or submission is already active	una ricerca di stampanti o un invio di stampa è già in corso
	Printed 1 page to {path}	Stampata 1 pagina in {path}
	Exported 1 page to {path}	Esportata 1 pagina in {path}
	Exported {count} pages to {path}	Esportate {count} pagine in {path}
	Save the document to turn on AutoSave	Salva il documento per attivare il salvataggio automatico
	AutoSave only keeps .docx, .odt and .rtf files; {name} can't keep all formatting. Save as .docx to turn on AutoSave.	Il salvataggio automatico conserva solo file .docx, .odt e .rtf; {name} non può conservare tutta la formattazione. Salva come .docx per attivare il salvataggio automatico.
	Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you save it)	Salva il documento per attivare il salvataggio automatico (un file solo aperto non viene riscritto finché non lo salvi)
	Revisions	Revisioni
	Type your text here	Digitare qui il testo
	Search document	Cerca nel documento
	No results	Nessun risultato
	Result {n} of {total}	Risultato {n} di {total}
	1 result	1 risultato
	{count} results	{count} risultati
	Create headings to see them here.	Crea dei titoli per vederli qui.
	The Clipboard is empty.	Gli Appunti sono vuoti.
	No accessibility issues found.	Nessun problema di accessibilità trovato.
	How would you describe this object and its context to someone who is blind?	Come descriveresti questo oggetto e il suo contesto a una persona non vedente?
	Apply	Applica
	Mark as decorative	Contrassegna come decorativo
	Select a SmartArt graphic to type its text.	Seleziona un elemento grafico SmartArt per digitarne il testo.
	Comments: {count}	Commenti: {count}
	Revisions: {count}	Revisioni: {count}
	Inserted	Inserito
	Changed	Modificato
	Paragraph formatting	Formattazione paragrafo
	Text level formatting	Formattazione a livello di testo
	Default Paragraph Font	Carattere predefinito paragrafo
	Plus:	Più:
	Go to what:	Vai a:
	Page	Pagina
	Enter page number:	Immettere il numero di pagina:
	Enter bookmark name:	Immettere il nome del segnalibro:
	Enter paragraph number:	Immettere il numero di paragrafo:
	Type a number.	Digita un numero.
	Find what:	Trova:
	Replace with:	Sostituisci con:
	Match case	Maiuscole/minuscole
	Find whole words only	Solo parole intere
	Use regular expressions	Usa espressioni regolari
	Use wildcards	Usa caratteri jolly
	Match prefix	Prefisso
	Match suffix	Suffisso
	Ignore punctuation characters	Ignora punteggiatura
	Ignore white-space characters	Ignora spazi
	All done. No more matches.	Operazione completata. Non ci sono altre corrispondenze.
	No matches were found.	Nessuna corrispondenza trovata.
	All done. We made 1 replacement.	Operazione completata. È stata eseguita 1 sostituzione.
	All done. We made {count} replacements.	Operazione completata. Sono state eseguite {count} sostituzioni.
	Added {name}	Aggiunto {name}
	Removed {name}	Rimosso {name}
	This command can't run with these values.	Questo comando non può essere eseguito con questi valori.
	This command isn't available now.	Questo comando non è disponibile ora.
	This command doesn't exist.	Questo comando non esiste.
	{reason}.	{reason}.
	no matches	nessuna corrispondenza
	Nothing is selected	Non è selezionato nulla
	Choose an entry from the list.	Scegli una voce dall'elenco.
	Click the check box (or use Toggle Check Box) to change it.	Fai clic sulla casella di controllo (o usa Attiva/disattiva casella) per cambiarla.
	This content control holds a picture.	Questo controllo contenuto contiene un'immagine.
	Researcher needs an online service; Pennavelo keeps your documents offline.	Ricerca richiede un servizio online; Pennavelo tiene i tuoi documenti offline.
	These settings will be used for new documents.	Queste impostazioni verranno usate per i nuovi documenti.
	The spelling and grammar check is complete.	Il controllo ortografia e grammatica è stato completato.
	Column selection: the arrow keys extend the block, Esc ends it	Selezione per colonne: i tasti freccia estendono il blocco, Esc la termina
	Asian text font	Carattere testo asiatico
	Kerning for fonts	Crenatura caratteri
	(not set)	(non impostato)
	On	Attiva
	Off	Disattiva
	Points and above	Punti e oltre
	Include chapter number	Includi numero capitolo
	Chapter starts with heading level	Il capitolo inizia con il livello di titolo
	Use separator	Usa separatore
	- (hyphen)	- (trattino)
	. (period)	. (punto)
	: (colon)	: (due punti)
	— (em dash)	— (lineetta)
	– (en dash)	– (trattino medio)
	Available styles	Stili disponibili
	TOC level	Livello sommario
	Outline levels	Livelli struttura
	Table entry fields	Campi voce di sommario
	Show levels	Mostra livelli
	From template	Da modello
	Hyphenation is complete.	Sillabazione completata.
	Do not hyphenate this word	Non sillabare questa parola
	Hyphenate at	Sillaba in
	Courtesy Title	Titolo di cortesia
	Company	Società
	State	Provincia
	Country or Region	Paese
	Fields of the recipient list	Campi dell'elenco destinatari
	Records	Record
	Merge fields not in the recipient list	Campi unione assenti dall'elenco destinatari
	Base text	Testo di base
	Ruby text	Testo fonetico
	Distributed space	Distribuito con spazi
	Right vertical	Destra verticale
	Offset	Scostamento
	Name	Nome
	Style based on	Stile basato su
	Apply formatting to	Applica formattazione a
	Whole Table	Intera tabella
	Header Row	Riga di intestazione
	Total Row	Riga totale
	First Column	Prima colonna
	Last Column	Ultima colonna
	Odd Banded Rows	Righe alternate dispari
	Even Banded Rows	Righe alternate pari
	Odd Banded Columns	Colonne alternate dispari
	Even Banded Columns	Colonne alternate pari
	Top Left Cell	Cella in alto a sinistra
	Top Right Cell	Cella in alto a destra
	Bottom Left Cell	Cella in basso a sinistra
	Bottom Right Cell	Cella in basso a destra
# The styles gallery, the built-in style names, the File tab's Info and Options pages, the Developer and Zotero tabs, the status bar.
	Create a Style	Crea uno stile
	Clear Formatting	Cancella formattazione
	Apply Styles…	Applica stili…
	No Spacing	Nessuna spaziatura
	Heading 4	Titolo 4
	Heading 5	Titolo 5
	Heading 6	Titolo 6
	Heading 7	Titolo 7
	Heading 8	Titolo 8
	Heading 9	Titolo 9
	Subtitle	Sottotitolo
	Subtle Emphasis	Enfasi delicata
	Emphasis	Enfasi (corsivo)
	Intense Emphasis	Enfasi intensa
	Strong	Enfasi (grassetto)
	Quote	Citazione
	Intense Quote	Citazione intensa
	Subtle Reference	Riferimento delicato
	Intense Reference	Riferimento intenso
	Book Title	Titolo del libro
	List Paragraph	Paragrafo elenco
	Editing is restricted: {mode}.	La modifica è limitata: {mode}.
	readOnly	sola lettura
	comments	solo commenti
	trackedChanges	solo revisioni
	forms	solo compilazione moduli
	Anyone can open, copy and change any part of this document.	Chiunque può aprire, copiare e modificare qualsiasi parte di questo documento.
	Check for Issues	Verifica documento
	Tracked changes: {count}	Revisioni: {count}
	Document properties and personal information: {count}	Proprietà del documento e informazioni personali: {count}
	Hidden text: {count}	Testo nascosto: {count}
	Headers and footers: {count}	Intestazioni e piè di pagina: {count}
	Remove All	Rimuovi tutto
	No compatibility issues were found.	Non sono stati trovati problemi di compatibilità.
	Some embedded objects from the original file are shown as text only.	Alcuni oggetti incorporati del file originale sono mostrati solo come testo.
	No versions saved yet.	Nessuna versione salvata.
	Restore	Ripristina
	Save a Version	Salva una versione
	The version is kept for this session.	La versione è conservata per questa sessione.
	Display	Visualizzazione
	Initials	Iniziali
	Spaces	Spazi
	Check Spelling	Controlla ortografia
	Mark Grammar	Segnala errori grammaticali
	Ignore Uppercase	Ignora parole in MAIUSCOLO
	Ignore Numbers	Ignora parole che contengono numeri
	Ignore Internet	Ignora indirizzi Internet e di file
	Dictionaries Folder	Cartella dei dizionari
	Region	Area geografica
	Empty: the system's region.	Vuoto: l'area geografica del sistema.
	Typing Replaces Selection	La digitazione sostituisce la selezione
	Insert Key Overtype	Usa il tasto Ins per la sovrascrittura
	Units	Unità di misura
	centimeters	centimetri
	millimeters	millimetri
	inches	pollici
	points	punti
	picas	pica
	Custom dictionary	Dizionario personalizzato
	Add Word	Aggiungi parola
	Turn AutoSave On	Attiva il salvataggio automatico
	Turn AutoSave Off	Disattiva il salvataggio automatico
	Nothing to set here yet.	Niente da impostare qui per ora.
	The options are saved.	Le opzioni sono salvate.
	Code	Codice
	Add/Edit Citation	Aggiungi/modifica citazione
	Add Note	Aggiungi nota
	Move Past Citation	Vai oltre la citazione
	Add/Edit Bibliography	Aggiungi/modifica bibliografia
	Document Preferences	Preferenze documento
	Refresh	Aggiorna
	Unlink Citations	Scollega citazioni
	Zotero isn't running (start Zotero and try again).	Zotero non è in esecuzione (avvia Zotero e riprova).
# The view: links followed, the second view of a document, the navigation pane's pages.
	Opening {link}…	Apertura di {link}…
	Only web (http, https) and email (mailto) links can be followed	Si possono seguire solo i collegamenti web (http, https) e di posta (mailto)
	The second window of the document is the lower view; View › Split closes it.	La seconda finestra del documento è la vista in basso; Visualizza › Dividi la chiude.
	Results	Risultati
	Search for text in the document.	Cerca un testo nel documento.
	Page {n}	Pagina {n}
	Current Document	Documento corrente
	{key}+Click to follow link	{key}+clic per seguire il collegamento
	Click to follow link	Fai clic per seguire il collegamento
	No macros have been recorded.	Nessuna macro registrata.
	Macros: {names}	Macro: {names}
# The Macros dialog, and the View tab's reading column widths.
	Macro name	Nome macro
	Run	Esegui
	Automatic Width	Larghezza automatica
	Narrow Column	Colonna stretta
	Medium Column	Colonna media
	Wide Column	Colonna larga
# The icons of Insert › Icons, by their labels.
	Arrow Right	Freccia a destra
	Arrow Left	Freccia a sinistra
	Arrow Up	Freccia su
	Arrow Down	Freccia giù
	Swap	Scambia
	Mail	Posta
	Chat	Chat
	Megaphone	Megafono
	Bell	Campanella
	Inbox	Posta in arrivo
	Document	Documento
	Folder	Cartella
	Calendar	Calendario
	Briefcase	Valigetta
	Bar Chart	Grafico a barre
	Person	Persona
	Smiley	Faccina
	Add Person	Aggiungi persona
	Name Badge	Cartellino
	Leaf	Foglia
	Pine Tree	Pino
	Tulip	Tulipano
	Mountain	Montagna
	Paw Print	Impronta
	Sun	Sole
	Cloud	Nuvola
	Rain	Pioggia
	Lightning	Fulmine
	Moon	Luna
	Snowflake	Fiocco di neve
	Droplet	Goccia
	Star	Stella
	Hexagon	Esagono
	Heart	Cuore
	Check Mark	Segno di spunta
	Plus	Più
	Information	Informazioni
	Warning	Avviso
	Question	Domanda
	Flag	Bandiera
	Light Bulb	Lampadina
	Laptop	Portatile
	Mobile Phone	Cellulare
	Wireless	Senza fili
	Monitor	Monitor
	Battery	Batteria
	Power	Accensione
	Car	Auto
	Bicycle	Bicicletta
	Airplane	Aereo
	Bus	Autobus
	Sailboat	Barca a vela
	Map Pin	Segnaposto
# Dialogs that offer a choice: Date and Time, Language, Symbol, Caption, WordArt.
	Choose a symbol first.	Scegli prima un simbolo.
	Available formats	Formati disponibili
	Update automatically	Aggiorna automaticamente
	Italian (Italy)	Italiano (Italia)
	Italian (Switzerland)	Italiano (Svizzera)
	English (United States)	Inglese (Stati Uniti)
	English (United Kingdom)	Inglese (Regno Unito)
	French (France)	Francese (Francia)
	German (Germany)	Tedesco (Germania)
	German (Switzerland)	Tedesco (Svizzera)
	Spanish (Spain)	Spagnolo (Spagna)
	Portuguese (Portugal)	Portoghese (Portogallo)
	Portuguese (Brazil)	Portoghese (Brasile)
	Dutch (Netherlands)	Olandese (Paesi Bassi)
	Polish (Poland)	Polacco (Polonia)
	Romanian (Romania)	Rumeno (Romania)
	Slovenian (Slovenia)	Sloveno (Slovenia)
	Text after the number	Testo dopo il numero
	Your text here	Il tuo testo qui
# Built-in style names a document may carry under ids of its own.
	Footnote Reference	Rimando nota a piè di pagina
	Footnote Text	Testo nota a piè di pagina
	Endnote Reference	Rimando nota di chiusura
	Endnote Text	Testo nota di chiusura
	List	Elenco
	Table Grid	Griglia tabella
	TOC Heading	Titolo sommario
	Comment Text	Testo commento
	Comment Reference	Rimando commento
	Line Number	Numero di riga
	Footnote Characters	Caratteri nota a piè di pagina
	Endnote Characters	Caratteri nota di chiusura
	Numbering Symbols	Simboli numerazione
	Table Contents	Contenuto tabella
	Header and Footer	Intestazione e piè di pagina
	Your changes are kept in a recovery copy until you save; the file itself is written only when you save it.	Le modifiche restano in una copia di recupero finché non salvi: il file viene scritto solo quando lo salvi.
	Recipients: {count}	Destinatari: {count}
	Exported {path}	Esportato {path}
	Choose a sheet.	Scegli un foglio.
	Sheet	Foglio
# The accessibility checker's findings and their hints.
	Missing alternative text	Testo alternativo mancante
	Chart or diagram has no alternative text	Il grafico o il diagramma non ha testo alternativo
	Describe it in the Alt Text pane (object.altText), or mark it decorative	Descrivilo nel riquadro Testo alternativo (object.altText) o contrassegnalo come decorativo
	Object isn't in line with text, so its reading order is unclear	L'oggetto non è in linea con il testo, quindi il suo ordine di lettura non è chiaro
	Place it in line with text (Layout › Wrap Text)	Mettilo in linea con il testo (Layout › Disposizione testo)
	Heading level skipped (Heading {a} after Heading {b})	Livello di titolo saltato (Titolo {a} dopo Titolo {b})
	Use the next heading level down, so the outline has no gaps	Usa il livello di titolo immediatamente inferiore, così la struttura non ha salti
	Link text "click here" isn't descriptive	Il testo del collegamento "click here" non è descrittivo
	Text is hard to read: contrast {ratio}:1, {needed}:1 needed	Testo difficile da leggere: contrasto {ratio}:1, necessario {needed}:1
	Use a darker or lighter text colour, or change the shading behind it	Usa un colore del testo più scuro o più chiaro, oppure cambia l'ombreggiatura dietro il testo
	{n} empty paragraphs in a row	{n} paragrafi vuoti di seguito
	Use Space Before/After (Layout › Paragraph) or a page break instead of empty paragraphs	Usa la spaziatura prima e dopo (Layout › Paragrafo) o un'interruzione di pagina invece dei paragrafi vuoti
	Table has no alternative text	La tabella non ha testo alternativo
	Give it a title or description (table.altText)	Assegnale un titolo o una descrizione (table.altText)
	Table has no header row	La tabella non ha una riga di intestazione
	Repeat the first row as a header row (table.repeatHeader)	Ripeti la prima riga come riga di intestazione (table.repeatHeader)
	Row {n} of a table is empty: it looks like spacing	La riga {n} di una tabella è vuota: sembra usata come spaziatura
	Delete the row and use cell margins or spacing instead	Elimina la riga e usa invece i margini delle celle o la spaziatura
	Column {n} of a table is empty: it looks like spacing	La colonna {n} di una tabella è vuota: sembra usata come spaziatura
	Delete the column and use cell margins instead	Elimina la colonna e usa invece i margini delle celle
	Table has merged cells, which screen readers can lose track of	La tabella ha celle unite, in cui le utilità per la lettura dello schermo possono perdere il filo
	Split the merged cells (Table Layout › Merge)	Dividi le celle unite (Layout tabella › Unisci)
	Document has no title	Il documento non ha un titolo
	file.properties {title}	Dai un titolo al documento (file.properties {title})
)CAT";
  // Only a pointer and a length are copied here. The characters belong to a string literal, which
  // lives as long as the program, so the caller may keep this view, or pieces cut from it, without
  // owning or freeing anything. The text opens directly with a # heading line, with no blank line
  // before it, and ends with a line break after the last entry, so cutting it at every line break
  // leaves one empty piece at the end.
  return text;
}

}  // namespace tavix::word::ui
